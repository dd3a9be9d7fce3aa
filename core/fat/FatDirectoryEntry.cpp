#include "FatDirectoryEntry.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Text.h"
#include "signature/FileTypes.h"

namespace dravel::fat {

namespace {

// Where a long-name entry keeps its 13 units: offset and unit count of each run.
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kLongNameRuns = {{{1, 5}, {14, 6}, {28, 2}}};

constexpr std::string_view kForbiddenInNames = "\"\\/?*<>|:";

// Control characters and the characters Windows refuses in a name never
// occur in a real 8.3 name.
bool forbiddenInName(char32_t cp) {
  if (cp >= 1 && cp <= 31) return true;
  return cp <= 0x7F && kForbiddenInNames.find(static_cast<char>(cp)) != std::string_view::npos;
}

// The code points of one part of the name (blanks and NULs are padding),
// checked on the way.
std::u32string namePart(ShortName& name, ByteView entry, std::size_t offset, std::size_t length,
                        std::uint16_t codePage, bool deleted) {
  std::u32string part;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t byte = *entry.u8(offset + i);
    if (offset == kDirName && i == 0) {
      if (deleted) {
        part.push_back(U'_');
        continue;
      }
      if (byte == kKanjiLeadMarker) byte = kDeletedMarker;  // a name that really begins with 0xE5
    } else if (deleted && byte >= 0x80) {
      name.accepted = false;
    }
    if (byte == ' ' || byte == 0) continue;
    const char32_t cp = codePageToCodePoint(codePage, byte);
    if (forbiddenInName(cp)) {
      name.accepted = false;
      name.acceptedBesideLongName = false;
    }
    part.push_back(cp);
  }
  return part;
}

std::string toUtf8(const std::u32string& text, bool lower) {
  std::string out;
  for (const char32_t cp : text) appendUtf8(out, lower ? lowerCaseCodePoint(cp) : cp);
  return out;
}

// Appends the entry's units up to a NUL; false when a NUL ended the name.
bool appendLongNamePiece(ByteView entry, std::u16string& units) {
  for (const auto& [offset, count] : kLongNameRuns) {
    for (std::size_t i = 0; i < count; ++i) {
      const auto unit = entry.u16le(offset + 2 * i);
      if (!unit || *unit == 0) return false;
      units.push_back(static_cast<char16_t>(*unit));
    }
  }
  return true;
}

std::string unitsToUtf8(const std::u16string& units) {
  std::vector<std::byte> bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::byte>(unit & 0xFF));
    bytes.push_back(static_cast<std::byte>(unit >> 8));
  }
  return utf16leToUtf8(ByteView(bytes));
}

bool isDotEntry(ByteView entry) { return entry.matches(0, ".") && entry.matches(3, " "); }

}  // namespace

char32_t windows1252ToCodePoint(std::uint8_t byte) { return codePageToCodePoint(1252, byte); }

std::optional<std::uint32_t> firstClusterOf(ByteView entry, bool fat32) {
  const auto low = entry.u16le(kDirFstClusLo);
  const auto high = entry.u16le(kDirFstClusHi);
  if (!low || !high) return std::nullopt;
  return fat32 ? (static_cast<std::uint32_t>(*high) << 16 | *low) : *low;
}

bool beginsWithDotEntries(ByteView sector) { return sector.matches(0, ". ") && sector.matches(kEntrySize, ".. "); }

ShortName buildShortName(ByteView entry, std::uint16_t oemCodePage) {
  ShortName out;
  if (!entry.contains(0, kEntrySize)) return out;
  out.accepted = true;
  out.acceptedBesideLongName = true;
  const bool deleted = *entry.u8(kDirName) == kDeletedMarker;
  const std::u32string base = namePart(out, entry, kDirName, kNameLength, oemCodePage, deleted);
  const std::u32string extension = namePart(out, entry, kDirExt, kExtLength, oemCodePage, deleted);
  // Systems mark an all-lower-case base or extension with a flag instead of
  // writing a long name.
  const std::uint8_t caseFlags = *entry.u8(kDirCaseFlags);
  out.text = toUtf8(base, false);
  out.shown = toUtf8(base, (caseFlags & kLowerCaseBase) != 0);
  out.extension = toUtf8(extension, false);
  if (!extension.empty()) {
    out.text += "." + out.extension;
    out.shown += "." + toUtf8(extension, (caseFlags & kLowerCaseExtension) != 0);
  }
  return out;
}

std::optional<DirectoryEntry> decodeEntry(ByteView entry, bool fat32, std::uint16_t oemCodePage) {
  if (!entry.contains(0, kEntrySize)) return std::nullopt;
  DirectoryEntry e;
  const std::uint8_t first = *entry.u8(kDirName);
  e.attributes = *entry.u8(kDirAttr);
  e.firstCluster = *firstClusterOf(entry, fat32);
  e.time = *entry.u16le(kDirWrtTime);
  e.date = *entry.u16le(kDirWrtDate);
  e.size = *entry.u32le(kDirFileSize);
  e.deleted = first == kDeletedMarker;
  if (first == kEndMarker) {
    e.kind = EntryKind::End;
  } else if (isDotEntry(entry)) {
    e.kind = EntryKind::Dot;
  } else if (e.attributes == kAttrLongName) {
    e.kind = EntryKind::LongName;
  } else {
    e.kind = (e.attributes & kAttrDirectory) != 0 ? EntryKind::Directory : EntryKind::File;
    e.volumeLabel = (e.attributes & kAttrVolumeLabel) != 0;
    e.shortName = buildShortName(entry, oemCodePage);
  }
  return e;
}

std::string longNameBefore(ByteView sector, std::size_t entryOffset, const PreviousSector& previous) {
  std::u16string units;
  std::optional<SectorBuffer> earlier;  // the sector the walk crossed into, kept alive for `current`
  ByteView current = sector;
  std::size_t offset = entryOffset;
  std::size_t stepsBack = 0;
  // Every pass adds 13 units or ends the walk, so it ends after at most 20 entries.
  for (;;) {
    if (offset < kEntrySize) {
      if (!previous) break;
      earlier = previous(++stepsBack);
      if (!earlier) break;
      current = ByteView(*earlier);
      offset = kLastEntryOffset;
    } else {
      offset -= kEntrySize;
    }
    const auto entry = current.sub(offset, kEntrySize);
    if (!entry || *entry->u8(kDirAttr) != kAttrLongName) break;
    const bool nameGoesOn = appendLongNamePiece(*entry, units);
    // A deleted piece's order byte is 0xE5, whose 0x40 bit says nothing: the
    // walk goes on to the pieces before it.
    const std::uint8_t order = *entry->u8(kLdirOrd);
    const bool lastPiece = order != kDeletedMarker && (order & kLastLongEntryFlag) != 0;
    if (!nameGoesOn || lastPiece || units.size() > kLongNameMaxUnits) break;
  }
  return unitsToUtf8(units);
}

std::string displayName(const std::string& longName, const ShortName& shortName) {
  if (longName.empty()) return shortName.shown;
  if (signature::extensionOf(longName).empty() && !shortName.extension.empty()) {
    return longName + "." + shortName.extension;
  }
  return longName;
}

}  // namespace dravel::fat
