#pragma once
// The Deep Search's partition search of one logical drive: every sector of
// the volume, read in blocks of 1024 sectors through one descriptor, judged
// as a boot sector. Finds volumes inside a volume (a reformatted drive keeps
// the boot sectors of what it held before), the volume's own boot sector at
// sector 0 included. Sectors count from the volume's first sector.

#include <cstdint>
#include <functional>
#include <vector>

#include "BootCandidate.h"
#include "PartitionSearch.h"
#include "common/ScanContext.h"
#include "storage/SectorSource.h"

namespace dravel::partitions {

inline constexpr std::uint32_t kVolumeSearchBlockSectors = 1024;  // 512 KiB per read
// A volume holds a handful of older volumes at most; a medium with a boot
// sector in every sector must not fill the tree with millions of items.
inline constexpr std::size_t kMaxVolumeFinds = 256;

struct VolumeBootSector {
  BootCandidate boot;
  std::uint64_t firstSector = 0;  // on the volume
  std::uint64_t endSector = 0;    // on the volume, one past the last; never past the volume's end
};

struct VolumeSearchOutcome {
  ScanEnd end = ScanEnd::Completed;
  std::vector<VolumeBootSector> found;
  bool listFull = false;  // kMaxVolumeFinds were found; later boot sectors were not looked at
};

// `known` are the volume's earlier finds (volume sectors): they are not
// found again. Progress: total(E, 0, E) with E = `volumeSectors`, then the
// position of each block.
[[nodiscard]] VolumeSearchOutcome searchVolumeBootSectors(
    storage::SectorSource& volume, std::uint64_t volumeSectors, const std::vector<KnownPartition>& known,
    ScanContext& context, const std::function<void(const VolumeBootSector&)>& onFound = {});

}  // namespace dravel::partitions
