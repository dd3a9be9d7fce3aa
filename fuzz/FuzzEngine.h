#pragma once
// Shared by the engine fuzzers: a small disk whose boot sector is sound and
// whose every other structure comes from the fuzzer, an engine run over it,
// every folder listed and every file written to an output that fills up,
// and the save plan of the whole result placed below a destination whose
// paths leave little room.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "basic/BasicSearch.h"
#include "results/SaveFolders.h"
#include "results/SaveJob.h"
#include "storage/SectorSource.h"

namespace dravel::fuzz {

inline constexpr std::uint64_t kDiskSectors = 4096;

// Writes a little-endian value into a sector.
template <typename T>
void put(SectorBuffer& sector, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    sector[offset + i] = static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  }
}

inline void putText(SectorBuffer& sector, std::size_t offset, const char* text) {
  for (std::size_t i = 0; text[i] != 0; ++i) sector[offset + i] = static_cast<std::byte>(text[i]);
}

// An output that takes up to 256 KiB per file, then reports a full disk:
// a hostile size must end in a bounded time.
class CappedOutput final : public results::ContentOutput {
 public:
  int write(std::span<const std::byte> bytes) override {
    if (bytes.size() > kCap - m_written) return ENOSPC;
    m_written += bytes.size();
    return 0;
  }

 private:
  static constexpr std::size_t kCap = 256 * 1024;
  std::size_t m_written = 0;
};

class Rows final : public results::ListingSink {
 public:
  void row(const results::ContentRow& row) override { rows.push_back(row); }
  std::vector<results::ContentRow> rows;
};

// Where the plan's folders would go below a destination with room for 64
// bytes of path: placing them opens nothing, so "/" serves as the destination.
inline void placeFolders(const results::SavePlan& plan) {
  auto folders = results::SaveFolders::openDestination("/", 64);
  if (!folders) return;
  std::vector<std::size_t> placed;
  placed.reserve(plan.folders.size());
  for (const auto& folder : plan.folders) {
    const std::size_t parent = folder.parent < placed.size() ? placed[folder.parent] : results::kDestinationFolder;
    placed.push_back(folders.value().place(parent, folder.name).folder);
  }
  for (const std::size_t index : placed) (void)folders.value().path(index);
}

// The plan of a save of everything below `root`.
inline void planWhole(results::RecoveredResult& result, results::NodeId root) {
  results::CountProgress quiet;
  const auto plan = results::planSave(result, results::SaveRequest{{root}, results::kNoNode, {}}, {}, quiet);
  for (const auto& file : plan.files) (void)plan.filePath(file);
  placeFolders(plan);
}

// Lists every folder reachable from Root (each once), writes every file
// listed, and plans the save of the whole result.
inline void walk(basic::BasicSearch& search) {
  results::NodeId root = results::kNoNode;
  search.readTree([&root](const results::ResultTree& tree) { root = tree.firstItem(); });
  if (root == results::kNoNode) return;
  std::vector<results::NodeId> pending{root};
  std::vector<bool> seen;
  while (!pending.empty()) {
    const results::NodeId node = pending.back();
    pending.pop_back();
    if (node >= seen.size()) seen.resize(node + 1, false);
    if (seen[node]) continue;
    seen[node] = true;
    search.expand(node, {});
    Rows rows;
    (void)search.list(node, {}, rows);
    for (const auto& row : rows.rows) {
      if (row.folder) {
        if (row.node != results::kNoNode) pending.push_back(row.node);
        continue;
      }
      CappedOutput out;
      (void)search.writeContent(row, out, {});
    }
  }
  planWhole(search, root);
}

// Runs the engine, then walks its result.
inline void exercise(basic::BasicSearch& search) {
  ScanContext context;
  basic::ScanProgress quiet;
  (void)search.run(context, quiet);
  walk(search);
}

// The engine of `kind` over `disk`, each thread with its own copy.
inline void run(FileSystemKind kind, const storage::SparseSectorSource& disk) {
  auto shared = std::make_shared<const storage::SparseSectorSource>(disk);
  auto search = basic::BasicSearch::create(
      {"fuzz", kind, 0, kDiskSectors},
      [shared] { return std::make_unique<storage::SparseSectorSource>(*shared); });
  if (search) exercise(*search);
}

}  // namespace dravel::fuzz
