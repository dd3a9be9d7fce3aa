#pragma once
// The Deep Search's look at every sector of a range for FAT: boot sectors,
// and sectors that begin a directory cluster. One block visitor, so that the
// range is read once in large blocks.

#include <cstdint>
#include <optional>
#include <vector>

#include "DeepTables.h"
#include "common/ByteView.h"
#include "storage/BlockScanner.h"

namespace dravel::deep {

// A FAT16 or FAT32 boot sector at `sectorNumber`: 0x55 0xAA at its end and
// the "32" of "FAT32" at bytes 85-86, else the "16" of "FAT16" at 57-58, with
// a power-of-two cluster size (any other makes no usable volume). The
// volume's size is the 16-bit sector count when it is set, else the 32-bit
// one (a FAT16 volume under 32 MiB keeps the 32-bit count 0).
[[nodiscard]] std::optional<FatBootRow> fatBootRowAt(ByteView sector, std::uint64_t sectorNumber);

// A sector that begins with "." and ".." entries, both clusters read whole
// (the type is not known yet). A "." naming cluster 0 or 1 names no cluster
// of a data area and is not kept.
[[nodiscard]] std::optional<LostDirectory> lostDirectoryAt(ByteView sector, std::uint64_t sectorNumber);

// Looks at every sector of the block proper and appends what it finds, in
// sector order. Keeps at most so many rows of each kind: a hostile medium
// made of nothing but such sectors costs bounded memory (a million
// directories is far beyond any real removable medium's).
class FatSectorCandidates final : public storage::BlockVisitor {
 public:
  static constexpr std::size_t kMaxBootSectors = 65'536;
  static constexpr std::size_t kMaxDirectories = 1'000'000;

  FatSectorCandidates(std::vector<FatBootRow>& boots, std::vector<LostDirectory>& directories)
      : m_boots(boots), m_directories(directories) {}
  void visit(const storage::ScanBlock& block) override;
  // Rows not kept because the limit was reached.
  [[nodiscard]] std::uint64_t dropped() const { return m_dropped; }

 private:
  std::vector<FatBootRow>& m_boots;
  std::vector<LostDirectory>& m_directories;
  std::uint64_t m_dropped = 0;
};

}  // namespace dravel::deep
