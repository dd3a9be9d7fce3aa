#include "FatParameterSearch.h"

#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "FatDirectoryEntry.h"
#include "FatVolume.h"

namespace dravel::fat {

namespace {

// The first FAT begins within this many sectors of the partition's start
// (FAT16: a sector or a few; FAT32: 32 by custom).
constexpr std::uint64_t kFat16ReservedProbe = 10;
constexpr std::uint64_t kFat32ReservedProbe = 30;
constexpr std::uint32_t kFat16DefaultReserved = 1;
constexpr std::uint32_t kFat32DefaultReserved = 32;
constexpr std::uint32_t kFat16RootSectors = 32;  // 512 entries
constexpr std::uint64_t kMaxSectorsPerCluster = 128;
constexpr std::uint8_t kFatMediaByte = 0xF8;
constexpr std::uint32_t kNoCluster = 0xFFFFFFFF;

// A sector that begins a directory cluster, and the cluster its "." entry names.
struct Witness {
  std::uint64_t sector = 0;
  std::uint64_t cluster = 0;
};

// The offset of the last probed sector that begins like a FAT (0xF8 0xFF).
std::uint32_t reservedSectors(storage::SectorSource& source, bool fat32, partitions::PartitionRange range) {
  const std::uint64_t probe = fat32 ? kFat32ReservedProbe : kFat16ReservedProbe;
  std::uint32_t reserved = fat32 ? kFat32DefaultReserved : kFat16DefaultReserved;
  for (std::uint32_t i = 0; i < probe && range.firstSector + i < range.endSector; ++i) {
    const auto sector = storage::readSector(source, range.firstSector + i);
    if (!sector) continue;
    const ByteView view(*sector);
    if (view.u8(0) == kFatMediaByte && view.u8(1) == 0xFF) reserved = i;
  }
  return reserved;
}

// The geometry two witnesses agree on, or nullopt when they do not fit one
// volume. `later` lies after `first` on the disk.
std::optional<partitions::PartitionRecord> fromWitnesses(const Witness& first, const Witness& later, bool fat32,
                                                         std::uint64_t firstSector, std::uint32_t reserved) {
  // A later cluster at a lower number gives no cluster size.
  if (later.cluster <= first.cluster) return std::nullopt;
  const std::uint64_t clusters = later.cluster - first.cluster;
  const std::uint64_t sectors = later.sector - first.sector;
  if (sectors % clusters != 0) return std::nullopt;
  const std::uint64_t spc = sectors / clusters;
  if (!std::has_single_bit(spc) || spc > kMaxSectorsPerCluster) return std::nullopt;
  // Both witnesses give the same cluster 0 once the cluster size fits them.
  if (first.cluster * spc > first.sector) return std::nullopt;
  const std::uint64_t cluster0 = first.sector - first.cluster * spc;
  // What lies between the reserved sectors and cluster 2: two FATs, and on
  // FAT16 the root area. A FAT of no sectors is no volume.
  const std::uint64_t dataStart = cluster0 + 2 * spc;
  if (dataStart < firstSector + reserved) return std::nullopt;
  const std::uint64_t between = dataStart - firstSector - reserved;
  const std::uint64_t rootArea = fat32 ? 0 : kFat16RootSectors;
  if (between < rootArea) return std::nullopt;
  const std::uint64_t spf = (between - rootArea) / 2;
  if (spf == 0 || spf > UINT32_MAX) return std::nullopt;

  partitions::PartitionRecord r;
  r.spc = static_cast<std::uint32_t>(spc);
  r.spf = static_cast<std::uint32_t>(spf);
  r.reserveSecStart = reserved;
  r.cluster0Start = cluster0;
  r.firstFat = firstSector + reserved;
  r.secondFat = r.firstFat + spf;
  r.rootSec = fat32 ? 0 : kFat16RootSectors;
  r.rootStartSec = fat32 ? kFirstDataCluster : r.secondFat + spf;
  return r;
}

// The witness a sector gives, when it begins a directory cluster.
std::optional<Witness> witnessAt(ByteView sector, std::uint64_t number, bool fat32) {
  if (!beginsWithDotEntries(sector)) return std::nullopt;
  return Witness{number, *firstClusterOf(*sector.sub(0, kEntrySize), fat32)};
}

// Hands out the sectors of a range one at a time from reads of a block; a
// block that cannot be read is read again sector by sector.
class SectorCursor {
 public:
  explicit SectorCursor(storage::SectorSource& source) : m_source(source), m_block(kBlockSectors * kSectorSize) {}

  // The sector's bytes, or nullopt when it cannot be read. `end` bounds the
  // blocks read.
  std::optional<ByteView> at(std::uint64_t sector, std::uint64_t end) {
    if (!m_first || sector < *m_first || sector - *m_first >= m_count) load(sector, end);
    if (!m_first || sector - *m_first >= m_count) {
      if (!m_source.read(sector, 1, m_single)) return std::nullopt;
      return ByteView(m_single);
    }
    return *ByteView(m_block).sub(static_cast<std::size_t>(sector - *m_first) * kSectorSize, kSectorSize);
  }

 private:
  static constexpr std::uint32_t kBlockSectors = 512;

  void load(std::uint64_t sector, std::uint64_t end) {
    m_first.reset();
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockSectors, end - sector));
    if (!m_source.read(sector, count, std::span(m_block).first(std::size_t{count} * kSectorSize))) return;
    m_first = sector;
    m_count = count;
  }

  storage::SectorSource& m_source;
  std::vector<std::byte> m_block;
  SectorBuffer m_single{};
  std::optional<std::uint64_t> m_first;
  std::uint32_t m_count = 0;
};

}  // namespace

ParameterSearchResult searchPartitionParameters(storage::SectorSource& source, bool fat32,
                                                partitions::PartitionRange range, ScanContext& context) {
  const std::uint32_t reserved = reservedSectors(source, fat32, range);
  context.progress().total(range.endSector, range.firstSector, range.endSector);
  SectorCursor cursor(source);
  std::optional<Witness> first;
  for (std::uint64_t sector = range.firstSector; sector < range.endSector; ++sector) {
    if (context.stopRequested()) return {std::nullopt, true};
    context.progress().position(sector, sector);
    const auto bytes = cursor.at(sector, range.endSector);
    const auto witness = bytes ? witnessAt(*bytes, sector, fat32) : std::nullopt;
    if (!witness) continue;
    // The first witness stays; a later one that does not fit it is dropped.
    if (!first) {
      if (witness->cluster >= kFirstDataCluster && witness->cluster != kNoCluster) first = witness;
      continue;
    }
    if (auto record = fromWitnesses(*first, *witness, fat32, range.firstSector, reserved)) return {record, false};
  }
  return {};
}

}  // namespace dravel::fat
