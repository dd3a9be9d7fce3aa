#include "DirectoryClusters.h"

#include "FatDirectoryEntry.h"

namespace dravel::fat {

std::optional<DirectoryHit> directoryClusterAt(ByteView sector, std::uint64_t sectorNumber, bool fat32) {
  if (!beginsWithDotEntries(sector)) return std::nullopt;
  const auto dot = decodeEntry(*sector.sub(0, kEntrySize), fat32);
  const auto dotDot = decodeEntry(*sector.sub(kEntrySize, kEntrySize), fat32);
  DirectoryHit hit;
  hit.sector = sectorNumber;
  hit.self = dot->firstCluster;
  hit.parent = dotDot->firstCluster;
  hit.date = dot->date;
  hit.time = dot->time;
  hit.size = dot->size;
  hit.attributes = dot->attributes;
  return hit;
}

void DirectoryClusterCandidates::visit(const storage::ScanBlock& block) {
  const std::uint64_t spc = m_volume.record.spc;
  const std::uint64_t dataStart = m_volume.dataStart();
  if (spc == 0 || block.endSector() <= dataStart) return;
  const std::uint64_t from = block.firstSector > dataStart ? block.firstSector : dataStart;
  // The first cluster that begins at or after `from`.
  for (std::uint64_t index = (from - dataStart + spc - 1) / spc;; ++index) {
    const std::uint64_t sector = dataStart + index * spc;
    if (sector >= block.endSector()) break;
    const auto first = block.bytes.sub(static_cast<std::size_t>(sector - block.firstSector) * kSectorSize, kSectorSize);
    if (!first) break;
    auto hit = directoryClusterAt(*first, sector, m_volume.fat32);
    if (!hit || hit->self != index + kFirstDataCluster) continue;
    if (m_volume.fat32 && hit->parent == m_volume.rootCluster()) hit->parent = 0;
    m_hits.push_back(*hit);
  }
}

}  // namespace dravel::fat
