/*
 * Decides whether a sector holds a FAT or NTFS boot sector or a GPT header and turns its raw
 * fields into checked geometry facts, or returns a BootRefusal naming the first failed check. Each
 * probe rejects a short buffer first. Under Strictness::Volume it then checks the signature and
 * type text, decodes the fields, and validates them. Strictness::Layout keeps only the checks the
 * layout arithmetic needs. For GPT, probeGptHeader's facts supply the size and CRC that
 * checkGptEntries uses to check the entry array read afterwards.
 */
#include "BootProbes.h"

#include <array>
#include <bit>
#include <cstring>

#include "PartitionTableLayout.h"
#include "Sector.h"
#include "common/Crc32.h"

namespace dravel::ondisk {

using namespace boot_limits;

namespace {

Unexpected<BootRefusal> refuse(BootRefusal why) { return Unexpected{why}; }

bool usableBytesPerSector(std::uint16_t bytes) {
  // has_single_bit rejects 0, so a zero field fails here as well as any non-power such as 1536.
  return std::has_single_bit(bytes) && bytes >= kMinBytesPerSector && bytes <= kMaxBytesPerSector;
}

// Which field the FAT size is read from.
FileSystemKind fatLayoutOf(const FatBootSector& b, FatTypeText text, FileSystemKind asked) {
  // An explicit Fat16 or Fat32 from the caller wins over whatever the sector's text says.
  if (asked == FileSystemKind::Fat16 || asked == FileSystemKind::Fat32) return asked;
  if (text == FatTypeText::Fat32) return FileSystemKind::Fat32;
  if (text == FatTypeText::Fat16) return FileSystemKind::Fat16;
  // Only reached for "FAT12", other "FAT" texts or no text. A nonzero 16-bit sectors-per-FAT
  // field, such as 9 on a FAT12 floppy, selects the Fat16 layout; zero falls to the 32-bit field.
  return b.sectorsPerFat16 != 0 ? FileSystemKind::Fat16 : FileSystemKind::Fat32;
}

FatBootFacts fatFacts(ByteView sector, FileSystemKind asked) {
  FatBootFacts f;
  f.fields = *parseFatBootSector(sector);
  f.typeText = fatTypeText(sector);
  f.layout = fatLayoutOf(f.fields, f.typeText, asked);
  // The layout chosen above decides which of the two sectors-per-FAT fields the rest of the checks
  // and callers use.
  f.sectorsPerFat = f.layout == FileSystemKind::Fat16 ? f.fields.sectorsPerFat16 : f.fields.sectorsPerFat32;
  f.totalSectors = f.fields.totalSectors();
  f.rootDirectorySectors = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(f.fields.rootEntries) * 32 + kSectorSize - 1) / kSectorSize);
  return f;
}

// The fields every computation with the layout divides or offsets by.
std::optional<BootRefusal> fatLayoutRefusal(const FatBootFacts& f) {
  const std::uint32_t spc = f.fields.sectorsPerCluster;
  // A zero count fails has_single_bit, so the accepted values are 1, 2, 4 and so on up to 128.
  if (!std::has_single_bit(spc) || spc > kMaxFatSectorsPerCluster) return BootRefusal::BadSectorsPerCluster;
  if (f.fields.reservedSectors == 0) return BootRefusal::NoReservedSectors;
  if (f.sectorsPerFat == 0) return BootRefusal::NoSectorsPerFat;
  return std::nullopt;
}

// What a formatter always writes besides the layout, and that it fits.
std::optional<BootRefusal> fatVolumeRefusal(const FatBootFacts& f) {
  if (!usableBytesPerSector(f.fields.bytesPerSector)) return BootRefusal::BadBytesPerSector;
  // The layout checks run inside the volume checks, so Volume is a strict superset of Layout.
  if (auto bad = fatLayoutRefusal(f)) return bad;
  if (f.fields.fatCount == 0 || f.fields.fatCount > kMaxFatCount) return BootRefusal::BadFatCount;
  if (f.totalSectors == 0) return BootRefusal::NoTotalSectors;
  // The sum is built in 64 bits so that the FAT count times a 32-bit sectors-per-FAT cannot wrap
  // and slip under the total.
  const std::uint64_t metadata = static_cast<std::uint64_t>(f.fields.reservedSectors) +
                                 static_cast<std::uint64_t>(f.fields.fatCount) * f.sectorsPerFat +
                                 f.rootDirectorySectors;
  // Equality is refused too, because it leaves no data area. For example, 32 reserved sectors + 2
  // FATs × 1000 sectors + 0 root sectors = 2032, so the total must be at least 2033.
  if (metadata >= f.totalSectors) return BootRefusal::LayoutPastVolume;
  return std::nullopt;
}

}  // namespace

std::string_view describe(BootRefusal refusal) {
  switch (refusal) {
    case BootRefusal::TooShort: return "shorter than a sector";
    case BootRefusal::NoBootSignature: return "no 0x55 0xAA at byte 510";
    case BootRefusal::NoTypeText: return "no file-system type text";
    case BootRefusal::BadBytesPerSector: return "bytes per sector not a power of two from 512 to 4096";
    case BootRefusal::BadSectorsPerCluster: return "sectors per cluster not a power of two up to the limit";
    case BootRefusal::NoReservedSectors: return "no reserved sectors";
    case BootRefusal::BadFatCount: return "neither one nor two FATs";
    case BootRefusal::NoSectorsPerFat: return "0 sectors per FAT";
    case BootRefusal::NoTotalSectors: return "0 total sectors";
    case BootRefusal::LayoutPastVolume: return "reserved sectors, FATs and root folder fill the whole volume";
    case BootRefusal::BadFileRecordSize: return "no usable MFT record size";
    case BootRefusal::NoGptSignature: return "no EFI PART signature";
    case BootRefusal::BadGptHeaderSize: return "GPT header size out of range";
    case BootRefusal::BadGptHeaderCrc: return "GPT header CRC does not match";
    case BootRefusal::GptHeaderMisplaced: return "GPT header names another sector as its own";
    case BootRefusal::BadGptEntrySize: return "GPT entry size or count out of range";
    case BootRefusal::GptEntriesOutsideDisk: return "GPT entries lie outside the disk";
    case BootRefusal::BadGptEntriesCrc: return "GPT entry array CRC does not match";
  }
  // Only reached for a value outside the listed enumerators, since every enumerator returns inside
  // the switch.
  return "refused";
}

FatTypeText fatTypeText(ByteView sector) {
  // "FAT32" lives at its own offset and is tested first. At the shared FAT16 offset, "FAT16" is
  // tested before the bare "FAT" prefix, which it would otherwise also match.
  if (sector.matches(kFat32TypeOffset, "FAT32")) return FatTypeText::Fat32;
  if (sector.matches(kFat16TypeOffset, "FAT16")) return FatTypeText::Fat16;
  if (sector.matches(kFat16TypeOffset, "FAT")) return FatTypeText::OtherFat;
  return FatTypeText::None;
}

bool hasNtfsTypeText(ByteView sector) { return sector.matches(kNtfsOemOffset, "NTFS"); }

FileSystemKind FatBootFacts::kind() const {
  // This follows the type text only, not the layout field. A FAT12 sector probed with layout Fat16
  // still reports Unknown here.
  if (typeText == FatTypeText::Fat32) return FileSystemKind::Fat32;
  if (typeText == FatTypeText::Fat16) return FileSystemKind::Fat16;
  return FileSystemKind::Unknown;
}

Expected<FatBootFacts, BootRefusal> probeFatBootSector(ByteView sector, Strictness strictness,
                                                       FileSystemKind layout) {
  if (sector.size() < kSectorSize) return refuse(BootRefusal::TooShort);
  if (strictness == Strictness::Volume) {
    // Signature and text are checked before any field is decoded, so a sector with neither is
    // refused without looking at its geometry.
    if (!hasBootSignature(sector)) return refuse(BootRefusal::NoBootSignature);
    if (fatTypeText(sector) == FatTypeText::None) return refuse(BootRefusal::NoTypeText);
  }
  FatBootFacts facts = fatFacts(sector, layout);
  const auto bad = strictness == Strictness::Volume ? fatVolumeRefusal(facts) : fatLayoutRefusal(facts);
  if (bad) return refuse(*bad);
  return facts;
}

Expected<NtfsBootFacts, BootRefusal> probeNtfsBootSector(ByteView sector, Strictness strictness) {
  if (sector.size() < kSectorSize) return refuse(BootRefusal::TooShort);
  const bool volume = strictness == Strictness::Volume;
  if (volume && !hasBootSignature(sector)) return refuse(BootRefusal::NoBootSignature);
  if (volume && !hasNtfsTypeText(sector)) return refuse(BootRefusal::NoTypeText);
  NtfsBootFacts f;
  f.fields = *parseNtfsBootSector(sector);
  if (volume && !usableBytesPerSector(f.fields.bytesPerSector)) return refuse(BootRefusal::BadBytesPerSector);
  f.sectorsPerCluster = ntfsSectorsPerCluster(f.fields.sectorsPerCluster);
  // A sectors-per-cluster byte that decodes to 0 is refused even under Layout, since the record
  // and index sizes below are derived from it.
  if (f.sectorsPerCluster == 0) return refuse(BootRefusal::BadSectorsPerCluster);
  f.sectorsPerFileRecord = ntfsUnitSectors(f.fields.clustersPerFileRecord, f.sectorsPerCluster);
  f.sectorsPerIndexBlock = ntfsUnitSectors(f.fields.clustersPerIndexBlock, f.sectorsPerCluster);
  // UINT64_MAX is refused because volumeSectors() adds one and would wrap to 0.
  if (volume && (f.fields.totalSectors == 0 || f.fields.totalSectors == UINT64_MAX)) {
    return refuse(BootRefusal::NoTotalSectors);
  }
  // Under Layout an unusable record size passes and stays 0, so callers of Layout results must
  // handle sectorsPerFileRecord of 0.
  if (volume && f.sectorsPerFileRecord == 0) return refuse(BootRefusal::BadFileRecordSize);
  return f;
}

// Rounds up to whole sectors. With a 512-byte kSectorSize, 128 entries × 128 bytes = 16384 bytes
// give 32 sectors.
std::uint64_t GptHeaderFacts::entriesSectors() const { return (entriesBytes() + kSectorSize - 1) / kSectorSize; }

Expected<GptHeaderFacts, BootRefusal> probeGptHeader(ByteView sector, std::uint64_t lba, std::uint64_t diskSectors) {
  if (sector.size() < kSectorSize) return refuse(BootRefusal::TooShort);
  if (!sector.matches(0, "EFI PART")) return refuse(BootRefusal::NoGptSignature);
  const std::uint32_t headerSize = *sector.u32le(0x0C);
  // Bounding the size by kSectorSize keeps the memcpy below within both the sector and the local
  // buffer.
  if (headerSize < kGptMinHeaderSize || headerSize > kSectorSize) return refuse(BootRefusal::BadGptHeaderSize);
  // The CRC covers the header with its own CRC field taken as zero.
  std::array<std::byte, kSectorSize> header{};
  std::memcpy(header.data(), sector.bytes().data(), headerSize);
  // The buffer starts zeroed and only the first headerSize bytes are copied in. The CRC field at
  // 0x10 is then zeroed, and the CRC is computed over exactly headerSize bytes.
  std::memset(header.data() + 0x10, 0, 4);
  if (crc32(std::span(header).first(headerSize)) != *sector.u32le(0x10)) return refuse(BootRefusal::BadGptHeaderCrc);
  GptHeaderFacts f;
  // The remaining fields are read only after the CRC matched, so a corrupt header is refused
  // before any of them is used.
  f.myLba = *sector.u64le(0x18);
  f.alternateLba = *sector.u64le(0x20);
  f.entriesLba = *sector.u64le(0x48);
  f.entryCount = *sector.u32le(0x50);
  f.entrySize = *sector.u32le(0x54);
  f.entriesCrc = *sector.u32le(0x58);
  // Catches a backup header read as primary, or a header found at the wrong sector.
  if (f.myLba != lba) return refuse(BootRefusal::GptHeaderMisplaced);
  // entriesBytes() is a 64-bit product, so the 1 MiB cap applies without overflow even for large
  // counts.
  if (f.entrySize < kGptEntrySize || !std::has_single_bit(f.entrySize) || f.entrySize > kGptMaxEntrySize ||
      f.entryCount == 0 || f.entriesBytes() > kGptMaxEntriesBytes) {
    return refuse(BootRefusal::BadGptEntrySize);
  }
  // This is written as a subtraction so that entriesLba + sectors cannot wrap; the first test
  // ensures the subtraction itself cannot. For example, on a 1000-sector disk, entries at sector 2
  // may span at most 998 sectors.
  if (f.entriesLba >= diskSectors || f.entriesSectors() > diskSectors - f.entriesLba) {
    return refuse(BootRefusal::GptEntriesOutsideDisk);
  }
  return f;
}

std::optional<BootRefusal> checkGptEntries(ByteView entries, const GptHeaderFacts& header) {
  // Only entriesBytes() are checked; extra bytes after the array are ignored. sub() yields nothing
  // when the buffer is shorter, which is reported as TooShort.
  const auto bytes = entries.sub(0, static_cast<std::size_t>(header.entriesBytes()));
  if (!bytes) return BootRefusal::TooShort;
  if (crc32(bytes->bytes()) != header.entriesCrc) return BootRefusal::BadGptEntriesCrc;
  return std::nullopt;
}

}  // namespace dravel::ondisk
