/*
 * Recognises FAT directory data by its content alone. directoryClusterAt turns a sector's "." and
 * ".." entries into a DirectoryHit; DirectoryClusterCandidates tests the first sector of each
 * cluster in a scanned block and keeps hits whose "." entry names that cluster.
 * holdsDirectoryEntries tells whether a sector is a series of plausible 8.3 and long-name entries,
 * and DirectorySectorCandidates uses it to collect the other sectors of directories, leaving
 * cluster starts with dot entries to the cluster scan.
 */
#include "DirectoryClusters.h"

#include <algorithm>

#include "FatDirectoryEntry.h"

namespace dravel::fat {

std::optional<DirectoryHit> directoryClusterAt(ByteView sector, std::uint64_t sectorNumber, bool fat32) {
  if (!beginsWithDotEntries(sector)) return std::nullopt;
  const auto dot = decodeEntry(*sector.sub(0, kEntrySize), fat32);
  const auto dotDot = decodeEntry(*sector.sub(kEntrySize, kEntrySize), fat32);
  if (!dot || !dotDot) return std::nullopt;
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
  // spc 0 would divide by zero below; a block that ends before the data area holds no cluster.
  if (spc == 0 || block.endSector() <= dataStart) return;
  const std::uint64_t from = block.firstSector > dataStart ? block.firstSector : dataStart;
  // The first cluster that begins at or after `from`.
  for (std::uint64_t index = (from - dataStart + spc - 1) / spc;; ++index) {
    // With dataStart 100, spc 8 and `from` 105, index is (5 + 7) / 8 = 1, so the first sector
    // looked at is 108.
    const std::uint64_t sector = dataStart + index * spc;
    if (sector >= block.endSector()) break;
    const auto first = block.bytes.sub(static_cast<std::size_t>(sector - block.firstSector) * kSectorSize, kSectorSize);
    // The sector reaches past the block's bytes, and so would every later one.
    if (!first) break;
    auto hit = directoryClusterAt(*first, sector, m_volume.fat32);
    // Data clusters are numbered from kFirstDataCluster, so index 1 is cluster kFirstDataCluster +
    // 1; a "." naming any other cluster is a copied or stale directory and is skipped.
    if (!hit || hit->self != index + kFirstDataCluster) continue;
    // Gives the root one parent value on FAT16 and FAT32 alike.
    if (m_volume.fat32 && hit->parent == m_volume.rootCluster()) hit->parent = 0;
    m_hits.push_back(*hit);
  }
}

namespace {

// Bytes a stored 8.3 name never holds: control characters, lower-case
// letters (names are stored in capitals, the case marks aside) and the
// characters Windows refuses.
bool badNameByte(std::uint8_t byte) {
  if (byte < 0x20) return true;
  if (byte >= 'a' && byte <= 'z') return true;
  switch (byte) {
    case '"': case '*': case '+': case ',': case '.': case '/': case ':': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case ']': case '|':
      return true;
    default: return false;
  }
}

bool plausibleShortEntry(ByteView entry) {
  const std::uint8_t first = *entry.u8(kDirName);
  // The deleted and kanji-lead markers pass as a first byte whatever badNameByte says; a leading
  // space never does.
  if (first == ' ' || (first != kDeletedMarker && first != kKanjiLeadMarker && badNameByte(first))) return false;
  // Spaces pass here, since they pad short names and extensions.
  for (std::size_t i = 1; i < kNameLength + kExtLength; ++i) {
    if (badNameByte(*entry.u8(kDirName + i))) return false;
  }
  const std::uint8_t attributes = *entry.u8(kDirAttr);
  // The case byte may hold only the two lower-case bits.
  if ((attributes & 0xC0) != 0 || (*entry.u8(kDirCaseFlags) & ~(kLowerCaseBase | kLowerCaseExtension)) != 0) {
    return false;
  }
  const std::uint16_t date = *entry.u16le(kDirWrtDate);
  const std::uint16_t time = *entry.u16le(kDirWrtTime);
  const unsigned month = (date >> 5) & 0x0F;
  const unsigned day = date & 0x1F;
  // A zero date passes as unset and the year is not checked; 0x0021 gives month 1, day 1 and
  // passes.
  if (date != 0 && (month < 1 || month > 12 || day < 1)) return false;
  // Hours, minutes and two-second units; a zero time passes.
  return (time >> 11) < 24 && ((time >> 5) & 0x3F) < 60 && (time & 0x1F) < 30;
}

constexpr std::size_t kLongNameTypeOffset = 12;
constexpr std::size_t kLongNameClusterOffset = 26;
constexpr std::uint8_t kLongNameMaxOrder = 20;

bool plausibleLongNamePiece(ByteView entry) {
  const std::uint8_t order = *entry.u8(kLdirOrd);
  const unsigned number = order & 0x3F;
  // A deleted piece passes whatever its number; any other needs a number from 1 to 20 and the high
  // bit clear.
  const bool ordered = order == kDeletedMarker || (number >= 1 && number <= kLongNameMaxOrder && (order & 0x80) == 0);
  // The type byte and the cluster word must both be zero.
  return ordered && *entry.u8(kLongNameTypeOffset) == 0 && *entry.u16le(kLongNameClusterOffset) == 0;
}

}  // namespace

bool holdsDirectoryEntries(ByteView sector) {
  // A sector that opens with the end marker holds no entry and is not kept.
  if (sector.size() < kSectorSize || *sector.u8(0) == kEndMarker) return false;
  for (std::size_t offset = 0; offset < kSectorSize; offset += kEntrySize) {
    const ByteView entry = *sector.sub(offset, kEntrySize);
    // An end marker after one or more good entries accepts the sector; bytes after it are not
    // looked at.
    if (*entry.u8(0) == kEndMarker) return true;
    const bool longName = *entry.u8(kDirAttr) == kAttrLongName;
    if (!(longName ? plausibleLongNamePiece(entry) : plausibleShortEntry(entry))) return false;
  }
  return true;
}

bool DirectorySectorCandidates::directoryStart(std::uint64_t sector, ByteView bytes) const {
  if (m_volume == nullptr) return beginsWithDotEntries(bytes);
  // visit starts at dataStart, so the subtraction cannot wrap; dot entries off a cluster boundary
  // fall through to holdsDirectoryEntries.
  return (sector - m_volume->dataStart()) % m_volume->record.spc == 0 && beginsWithDotEntries(bytes);
}

void DirectorySectorCandidates::visit(const storage::ScanBlock& block) {
  // spc 0 would divide by zero in directoryStart.
  if (m_volume != nullptr && m_volume->record.spc == 0) return;
  const std::uint64_t first = m_volume != nullptr ? std::max(block.firstSector, m_volume->dataStart()) : block.firstSector;
  for (std::uint64_t sector = first; sector < block.endSector(); ++sector) {
    // The limit is SIZE_MAX when a volume is given.
    if (m_sectors.size() >= m_limit) return;
    const auto bytes = block.bytes.sub(static_cast<std::size_t>(sector - block.firstSector) * kSectorSize, kSectorSize);
    if (!bytes) return;
    // A directory's first sector is the cluster scan's.
    if (directoryStart(sector, *bytes)) continue;
    if (holdsDirectoryEntries(*bytes)) m_sectors.push_back(sector);
  }
}

}  // namespace dravel::fat
