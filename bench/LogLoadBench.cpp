// Loading a recovery log of N folders against building the same result as a
// scan does. One program, three modes, so that each is measured in a
// process of its own (bench/log-load.sh reads their peak memory):
//   make N FILE   builds the result of N folders and saves its log to FILE
//   scan N        builds the result from a folder table, as the FAT scan's
//                 tree building does, and holds it
//   load FILE     reads the log and restores the result from it
// Each mode prints the seconds its work took.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "basic/FatSearch.h"
#include "log/LogFile.h"
#include "log/LogLoad.h"
#include "log/LogResult.h"
#include "log/RecoveryLogFormat.h"
#include "results/FolderTable.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace dravel;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// A FAT32 volume large enough for every folder's cluster.
fat::FatVolume volume() {
  fat::FatVolume v;
  v.fat32 = true;
  v.record.spc = 8;
  v.record.spf = 8000;
  v.record.reserveSecStart = 32;
  v.record.firstFat = 2048 + 32;
  v.record.secondFat = 2048 + 32 + 8000;
  v.record.cluster0Start = 2048 + 32 + 16000 - 16;
  v.record.rootStartSec = 2;
  v.firstSector = 2048;
  v.endSector = 2048 + (1ull << 26);
  return v;
}

// The tree of N folders as the scan's tree building makes it: names from
// the directories, dates and times, an orphan folder, some deleted.
results::ResultTree scannedTree(std::uint32_t folders) {
  std::mt19937 rng(11);
  results::FolderTable table;
  table.add({results::kOrphanFolderName, 0, results::kOrphanFolderId, 0, 0, 0, 0x6000, 0, 16, true, false, 0});
  for (std::uint32_t i = 0; i < folders; ++i) {
    const std::uint32_t self = 3 + i;
    std::uint32_t parent = i == 0 ? 0 : 3 + static_cast<std::uint32_t>(rng() % i);
    if (rng() % 10 == 0) parent = 0;
    const bool deleted = rng() % 20 == 0;
    table.add({"Folder " + std::to_string(i + 1), 0, self, parent, 0, 0x4E21, 0x7BC5, 0, 16, true, deleted, 0});
  }
  std::shuffle(table.rows().begin(), table.rows().end(), rng);
  results::ResultTree tree;
  table.sortBySelf();
  table.markOrphans(results::kFatRootId, tree);
  table.sortByParent();
  table.insertFatTree(tree);
  return tree;
}

std::unique_ptr<basic::FatSearch> scannedResult(std::uint32_t folders) {
  auto search = std::make_unique<basic::FatSearch>(
      basic::ScanInput{"\\\\.\\PhysicalDrive0", FileSystemKind::Fat32, 2048, 2048 + (1ull << 26)},
      [] { return nullptr; });
  search->restore({volume()}, {}, {{}}, scannedTree(folders));
  return search;
}

int make(std::uint32_t folders, const char* file) {
  auto search = scannedResult(folders);
  log::LogSubject subject;
  subject.driveKind = "Hard Disk";
  subject.identity.diskDescriptor = "Bench Disk||32.00 GB||67108864||0";
  subject.fileSystemName = "FAT32";
  subject.firstSector = 2048;
  subject.endSector = 2048 + (1ull << 26);
  const int error = log::writeLogFile(file, log::writeRecoveryLog(log::captureLog(subject, *search)));
  if (error != 0) std::fprintf(stderr, "%s: %d\n", file, error);
  return error == 0 ? 0 : 1;
}

int scan(std::uint32_t folders) {
  const auto start = Clock::now();
  auto search = scannedResult(folders);
  const double took = seconds(start);
  std::size_t count = 0;
  search->readTree([&](const results::ResultTree& tree) { count = tree.folders().size(); });
  std::printf("scan-built %zu folders in %.3f s\n", count, took);
  return 0;
}

int load(const char* file) {
  const auto start = Clock::now();
  const auto bytes = log::readLogFile(file);
  if (!bytes) return 1;
  auto read = log::readRecoveryLog(ByteView(std::span(bytes->data(), bytes->size())));
  if (read.failure) return 1;
  auto search = log::restoreSearch(read.log, "\\\\.\\PhysicalDrive0", [] { return nullptr; });
  const double took = seconds(start);
  std::size_t count = 0;
  search->readTree([&](const results::ResultTree& tree) { count = tree.folders().size(); });
  std::printf("loaded %zu folders in %.3f s (target < 2 s for 100,000)\n", count, took);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 4) return make(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)), argv[3]);
  if (mode == "scan" && argc == 3) return scan(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
  if (mode == "load" && argc == 3) return load(argv[2]);
  std::fprintf(stderr, "usage: dravel-bench-log make N FILE | scan N | load FILE\n");
  return 2;
}
