#pragma once
// Directory clusters recognised by their content: a sector that begins with
// a "." entry and a ".." entry is the first sector of a directory, whose own
// cluster and parent's cluster those entries name, whether or not any other
// directory still names it.

#include <cstdint>
#include <optional>
#include <vector>

#include "FatVolume.h"
#include "common/ByteView.h"
#include "storage/BlockScanner.h"

namespace dravel::fat {

struct DirectoryHit {
  std::uint64_t sector = 0;  // where the cluster begins
  std::uint32_t self = 0;    // the "." entry's first cluster
  std::uint32_t parent = 0;  // the ".." entry's first cluster; 0 names the root directory
  std::uint16_t date = 0;    // the "." entry's write date and time
  std::uint16_t time = 0;
  std::uint32_t size = 0;    // the "." entry's size field
  std::uint8_t attributes = 0;
};

// The directory whose first sector `sector` is, when it begins with "." and
// ".." entries (FAT16 reads the low words of their clusters only).
[[nodiscard]] std::optional<DirectoryHit> directoryClusterAt(ByteView sector, std::uint64_t sectorNumber, bool fat32);

// Looks at the first sector of each cluster of `volume` that begins in a
// block, and keeps those that begin a directory whose "." entry names that
// very cluster. A FAT32 ".." naming the root cluster names the root (0).
class DirectoryClusterCandidates final : public storage::BlockVisitor {
 public:
  DirectoryClusterCandidates(const FatVolume& volume, std::vector<DirectoryHit>& hits)
      : m_volume(volume), m_hits(hits) {}
  void visit(const storage::ScanBlock& block) override;

 private:
  const FatVolume& m_volume;
  std::vector<DirectoryHit>& m_hits;
};

}  // namespace dravel::fat
