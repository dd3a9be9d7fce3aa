#pragma once
// The geometry of one FAT16 or FAT32 volume, wherever it was found (its boot
// sector, a parameter search, or inferred from directory clusters alone):
// where a cluster lies and how many clusters the volume's area can hold.

#include <cstdint>
#include <optional>

#include "common/CodePages.h"
#include "common/FileSystemKind.h"
#include "ondisk/Sector.h"
#include "partitions/PartitionRecord.h"

namespace dravel::fat {

inline constexpr std::uint32_t kFirstDataCluster = 2;
// The last entry values that name a following cluster. Larger ones end a
// chain: the bad-cluster mark and the end-of-chain marks.
inline constexpr std::uint32_t kFat16LastChained = 0xFFF6;
inline constexpr std::uint32_t kFat32LastChained = 0x0FFFFFF6;
inline constexpr std::uint32_t kFat16EntriesPerSector = kSectorSize / 2;
inline constexpr std::uint32_t kFat32EntriesPerSector = kSectorSize / 4;

struct FatVolume {
  partitions::PartitionRecord record;
  bool fat32 = false;
  std::uint64_t firstSector = 0;
  std::uint64_t endSector = 0;  // one past the last sector of the volume's area
  // The code page its 8.3 names are read in (the writer's, which the disk
  // does not record).
  std::uint16_t oemCodePage = kDefaultOemCodePage;

  [[nodiscard]] FileSystemKind kind() const { return fat32 ? FileSystemKind::Fat32 : FileSystemKind::Fat16; }
  // The first sector of cluster c when c ≥ 2 and that sector lies before
  // the volume's end.
  [[nodiscard]] std::optional<std::uint64_t> clusterSector(std::uint64_t cluster) const;
  // How many clusters from 2 on begin inside the volume: the longest chain
  // a sound FAT can hold.
  [[nodiscard]] std::uint64_t clusterCount() const;
  [[nodiscard]] std::uint64_t clusterBytes() const { return std::uint64_t{record.spc} * kSectorSize; }
  // The sector the data area's cluster 2 begins at (where the scan starts).
  [[nodiscard]] std::uint64_t dataStart() const { return record.cluster0Start + 2ull * record.spc; }
  // FAT32: the root directory's first cluster; FAT16 has a fixed root area.
  [[nodiscard]] std::uint64_t rootCluster() const { return record.rootStartSec; }
};

}  // namespace dravel::fat
