/*
 * Recognises FAT boot sectors and the first sectors of directory clusters, turning each into a
 * typed row. The block visitor runs both recognisers on every whole sector, so one sector may
 * yield both kinds of row. It appends them to the caller's vectors in sector order, up to their
 * caps.
 */
#include "FatSectorScan.h"

#include <bit>

#include "fat/FatDirectoryEntry.h"
#include "ondisk/BootSector.h"
#include "ondisk/Sector.h"

namespace dravel::deep {

namespace {

// The recognition marks: the digits of the type texts, and the signature.
constexpr std::size_t kFat32DigitsOffset = ondisk::kFat32TypeOffset + 3;  // "32" of "FAT32"
constexpr std::size_t kFat16DigitsOffset = ondisk::kFat16TypeOffset + 3;  // "16" of "FAT16"
constexpr std::size_t kSignatureOffset = 510;
// With the power-of-two test, only cluster sizes 1, 2, 4 … 128 pass.
constexpr std::uint32_t kMaxSectorsPerCluster = 128;

std::optional<FileSystemKind> bootMark(ByteView sector) {
  // Without the 55 AA signature nothing else is looked at; the FAT32 digits are tested first, so a
  // sector with both marks counts as FAT32.
  if (sector.u8(kSignatureOffset) != 0x55 || sector.u8(kSignatureOffset + 1) != 0xAA) return std::nullopt;
  if (sector.matches(kFat32DigitsOffset, "32")) return FileSystemKind::Fat32;
  if (sector.matches(kFat16DigitsOffset, "16")) return FileSystemKind::Fat16;
  return std::nullopt;
}

}  // namespace

std::optional<FatBootRow> fatBootRowAt(ByteView sector, std::uint64_t sectorNumber) {
  const auto kind = bootMark(sector);
  if (!kind) return std::nullopt;
  const auto fields = ondisk::parseFatBootSector(sector);
  if (!fields) return std::nullopt;
  const std::uint32_t spc = fields->sectorsPerCluster;
  if (spc == 0 || spc > kMaxSectorsPerCluster || !std::has_single_bit(spc)) return std::nullopt;
  const bool fat32 = *kind == FileSystemKind::Fat32;
  FatBootRow row;
  row.kind = *kind;
  row.sector = sectorNumber;
  row.spc = spc;
  row.spf = fat32 ? fields->sectorsPerFat32 : fields->sectorsPerFat16;
  row.reservedSectors = fields->reservedSectors;
  row.rootSectors = fat32 ? 0 : fields->rootEntries / 16u;
  // One FAT is rare but legal; anything else is read as the usual two.
  const std::uint64_t fats = fields->fatCount == 1 ? 1 : 2;
  row.firstFat = sectorNumber + row.reservedSectors;
  row.secondFat = row.firstFat + row.spf;
  // Example: a boot sector at 2048 with 32 reserved sectors, two FATs of 1000 sectors and a
  // 32-sector FAT16 root gives 2080 + 2000 + 32 = 4112; with spc 4, cluster 0 begins at 4104.
  const std::uint64_t dataStart = row.firstFat + fats * row.spf + row.rootSectors;
  // Cluster 0 must not fall before sector 0, else the unsigned subtraction below would wrap.
  if (dataStart < 2ull * spc) return std::nullopt;
  row.cluster0Start = dataStart - 2ull * spc;
  row.rootStart = fat32 ? fields->rootCluster : row.firstFat + fats * row.spf;
  row.endSector = sectorNumber + fields->totalSectors();
  return row;
}

std::optional<LostDirectory> lostDirectoryAt(ByteView sector, std::uint64_t sectorNumber) {
  const auto hit = fat::directoryClusterAt(sector, sectorNumber, true);
  if (!hit || hit->self < 2) return std::nullopt;
  LostDirectory row;
  // Fills the base part from the hit; fileSystem stays kUndecided until the assignment sets it.
  static_cast<fat::DirectoryHit&>(row) = *hit;
  return row;
}

void FatSectorCandidates::visit(const storage::ScanBlock& block) {
  for (std::uint32_t i = 0; i < block.sectors; ++i) {
    const auto sector = block.bytes.sub(std::size_t{i} * kSectorSize, kSectorSize);
    if (!sector) return;  // a short read at the medium's end
    const std::uint64_t number = block.firstSector + i;
    if (auto boot = fatBootRowAt(*sector, number)) {
      if (m_boots.size() < kMaxBootSectors) m_boots.push_back(*boot); else ++m_dropped;
    }
    if (auto directory = lostDirectoryAt(*sector, number)) {
      if (m_directories.size() < kMaxDirectories) m_directories.push_back(*directory); else ++m_dropped;
    }
  }
}

}  // namespace dravel::deep
