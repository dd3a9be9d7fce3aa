/*
 * Maps clusters to sectors; clusterSector rejects any cluster number that clusterCount says begins
 * past the volume's end.
 */
#include "FatVolume.h"

namespace dravel::fat {

std::optional<std::uint64_t> FatVolume::clusterSector(std::uint64_t cluster) const {
  if (cluster < kFirstDataCluster || cluster - kFirstDataCluster >= clusterCount()) return std::nullopt;
  return record.cluster0Start + cluster * record.spc;
}

std::uint64_t FatVolume::clusterCount() const {
  const std::uint64_t spc = record.spc;
  if (spc == 0 || record.cluster0Start > endSector || endSector - record.cluster0Start <= 2 * spc) return 0;
  // Clusters whose first sector lies in [dataStart, endSector).
  const std::uint64_t dataSectors = endSector - record.cluster0Start - 2 * spc;
  // Rounded up: cluster0Start 100, spc 4 and endSector 130 leave 22 data sectors, so clusters 2 to
  // 7 begin before the end.
  return (dataSectors + spc - 1) / spc;
}

}  // namespace dravel::fat
