#pragma once
// One copy of a volume's FAT (the first or the second), read in blocks of
// sectors with the last block kept: a chain's successors mostly lie in the
// same or the next FAT sectors.

#include <cstdint>
#include <optional>
#include <vector>

#include "FatVolume.h"
#include "storage/SectorSource.h"

namespace dravel::fat {

class FatTable {
 public:
  // `fatStart` is the FAT's first sector (firstFAT or secondFAT); 0 is no FAT.
  FatTable(const FatVolume& volume, storage::SectorSource& source, std::uint64_t fatStart);

  // The raw entry of `cluster`; nullopt when its FAT sector lies at or past
  // SPF or cannot be read.
  [[nodiscard]] std::optional<std::uint32_t> entry(std::uint64_t cluster);

  // The cluster that follows `cluster`: its entry when that names a cluster
  // of the volume (2 up to the last chained value, beginning inside the
  // volume); nullopt at any end (end mark, free, bad, out of range, no FAT).
  [[nodiscard]] std::optional<std::uint32_t> successor(std::uint64_t cluster);

  [[nodiscard]] const FatVolume& volume() const { return m_volume; }

 private:
  bool load(std::uint64_t sector);

  const FatVolume& m_volume;
  storage::SectorSource& m_source;
  std::uint64_t m_start;
  std::vector<std::byte> m_block;
  std::optional<std::uint64_t> m_loadedFirst;  // FAT sector offsets
  std::uint32_t m_loadedCount = 0;
  std::uint64_t m_endCluster;  // one past the volume's last cluster: asked at every step of a walk
};

}  // namespace dravel::fat
