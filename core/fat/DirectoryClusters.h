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

// True when the sector holds directory entries from its first byte on: one
// or more 32-byte entries (8.3 entries with a name, attributes and date a
// directory could hold, or long-name pieces), up to the sector's end or an
// end marker. The check stops at the first 32 bytes that cannot be an
// entry, so a sector of other data costs a byte or two.
[[nodiscard]] bool holdsDirectoryEntries(ByteView sector);

// Every sector of `volume`'s data area, other than a directory's first,
// that holds directory entries: the later sectors and clusters of
// directories, which a deleted directory's cleared chain no longer reaches.
// Without a volume (a scan that finds geometries only afterwards) every
// sector is looked at and none beginning with dot entries is kept; then at
// most `limit` sectors are kept, so that a medium made of nothing but entry
// sectors costs bounded memory.
class DirectorySectorCandidates final : public storage::BlockVisitor {
 public:
  DirectorySectorCandidates(const FatVolume& volume, std::vector<std::uint64_t>& sectors)
      : m_volume(&volume), m_sectors(sectors) {}
  DirectorySectorCandidates(std::vector<std::uint64_t>& sectors, std::size_t limit)
      : m_sectors(sectors), m_limit(limit) {}
  void visit(const storage::ScanBlock& block) override;

 private:
  [[nodiscard]] bool directoryStart(std::uint64_t sector, ByteView bytes) const;

  const FatVolume* m_volume = nullptr;
  std::vector<std::uint64_t>& m_sectors;
  std::size_t m_limit = SIZE_MAX;
};

}  // namespace dravel::fat
