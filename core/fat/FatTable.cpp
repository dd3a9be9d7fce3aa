#include "FatTable.h"

#include <algorithm>
#include <span>

#include "common/ByteView.h"

namespace dravel::fat {

namespace {

// FAT sectors per read: a long file's chain runs through many consecutive
// FAT sectors, and a directory's through a few.
constexpr std::uint32_t kFatBlockSectors = 64;

}  // namespace

FatTable::FatTable(const FatVolume& volume, storage::SectorSource& source, std::uint64_t fatStart)
    : m_volume(volume),
      m_source(source),
      m_start(fatStart),
      m_block(std::size_t{kFatBlockSectors} * kSectorSize),
      m_endCluster(kFirstDataCluster + volume.clusterCount()) {}

std::optional<std::uint32_t> FatTable::entry(std::uint64_t cluster) {
  if (m_start == 0) return std::nullopt;
  const std::uint32_t perSector = m_volume.fat32 ? kFat32EntriesPerSector : kFat16EntriesPerSector;
  const std::uint64_t sector = cluster / perSector;
  if (sector >= m_volume.record.spf) return std::nullopt;
  const bool cached = m_loadedFirst && sector >= *m_loadedFirst && sector - *m_loadedFirst < m_loadedCount;
  if (!cached && !load(sector)) return std::nullopt;
  const ByteView view(std::span<const std::byte>(m_block.data(), std::size_t{m_loadedCount} * kSectorSize));
  const std::size_t offset = static_cast<std::size_t>(sector - *m_loadedFirst) * kSectorSize +
                             static_cast<std::size_t>(cluster % perSector) * (m_volume.fat32 ? 4 : 2);
  if (m_volume.fat32) return view.u32le(offset);
  const auto value = view.u16le(offset);
  if (!value) return std::nullopt;
  return std::uint32_t{*value};
}

std::optional<std::uint32_t> FatTable::successor(std::uint64_t cluster) {
  const auto next = entry(cluster);
  // FAT32's entry is taken whole: set top bits make it no cluster number.
  const std::uint32_t last = m_volume.fat32 ? kFat32LastChained : kFat16LastChained;
  if (!next || *next < kFirstDataCluster || *next > last || *next >= m_endCluster) return std::nullopt;
  return next;
}

// The aligned block holding `sector`; when it cannot be read, the sector
// alone (a bad FAT sector elsewhere in the block must not end the chain).
bool FatTable::load(std::uint64_t sector) {
  m_loadedFirst.reset();
  const std::uint64_t first = sector / kFatBlockSectors * kFatBlockSectors;
  const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kFatBlockSectors, m_volume.record.spf - first));
  if (m_source.read(m_start + first, count, std::span<std::byte>(m_block.data(), std::size_t{count} * kSectorSize))) {
    m_loadedFirst = first;
    m_loadedCount = count;
    return true;
  }
  if (!m_source.read(m_start + sector, 1, std::span<std::byte>(m_block.data(), kSectorSize))) return false;
  m_loadedFirst = sector;
  m_loadedCount = 1;
  return true;
}

}  // namespace dravel::fat
