#pragma once
// One judgement per kind of boot sector: whether 512 bytes are a FAT or NTFS
// boot sector (or a GPT header) that a formatter could have written, and if
// so the facts of its geometry, decoded and checked once. A refused sector
// says why, so that a search can tell "nothing here" from "a damaged one
// here", and an error can name the field.
//
// The limits are written here and nowhere else. Callers differ only in how
// much they ask (Strictness): computing the layout of a partition whose file
// system the caller already knows needs fewer checks than recognising a
// volume in bytes that nobody vouches for.

#include <cstdint>
#include <string_view>

#include "BootSector.h"
#include "common/ByteView.h"
#include "common/Expected.h"
#include "common/FileSystemKind.h"

namespace dravel::ondisk {

namespace boot_limits {
inline constexpr std::uint16_t kMinBytesPerSector = 512;
inline constexpr std::uint16_t kMaxBytesPerSector = 4096;
inline constexpr std::uint32_t kMaxFatSectorsPerCluster = 128;  // 64 KiB clusters of 512-byte sectors
inline constexpr std::uint8_t kMaxFatCount = 2;
inline constexpr std::uint32_t kGptMinHeaderSize = 92;
inline constexpr std::uint32_t kGptMaxEntrySize = 4096;
inline constexpr std::uint64_t kGptMaxEntriesBytes = 1u << 20;  // 8192 entries of 128 bytes
}  // namespace boot_limits

enum class BootRefusal : std::uint8_t {
  TooShort,              // fewer bytes than a sector
  NoBootSignature,       // 0x55 0xAA missing at byte 510
  NoTypeText,            // no FAT or NTFS type text where the layout puts it
  BadBytesPerSector,     // not a power of two from 512 to 4096
  BadSectorsPerCluster,  // zero, not a power of two, or beyond the limit
  NoReservedSectors,
  BadFatCount,           // neither one nor two FATs
  NoSectorsPerFat,
  NoTotalSectors,
  LayoutPastVolume,      // reserved sectors, FATs and root folder leave no data area
  BadFileRecordSize,     // NTFS: the MFT record size is not usable
  NoGptSignature,        // no "EFI PART"
  BadGptHeaderSize,
  BadGptHeaderCrc,
  GptHeaderMisplaced,    // the header does not name the sector it was read from
  BadGptEntrySize,       // not 128 × 2^n up to the limit, or no entries
  GptEntriesOutsideDisk,
  BadGptEntriesCrc,
};

// "no 0x55 0xAA at byte 510", ...: for errors that say why, not for windows.
[[nodiscard]] std::string_view describe(BootRefusal refusal);

enum class Strictness : std::uint8_t {
  // Computing the layout of a partition the caller has chosen the file
  // system of: only the fields the arithmetic needs are checked (sectors per
  // cluster, reserved sectors, sectors per FAT; NTFS sectors per cluster).
  // Neither the signature nor a type text is looked at.
  Layout,
  // Recognising a volume: also 0x55 0xAA, a type text, the sector size, the
  // FAT count, a total that holds the reserved sectors, FATs and root
  // folder, and for NTFS a usable MFT record size.
  Volume,
};

// The FAT type text of a boot sector: "FAT32" at 0x52, else "FAT16" at 0x36,
// else any other "FAT" there (FAT12, "FAT     ").
enum class FatTypeText : std::uint8_t { None, Fat32, Fat16, OtherFat };
[[nodiscard]] FatTypeText fatTypeText(ByteView sector);
// "NTFS" at byte 3.
[[nodiscard]] bool hasNtfsTypeText(ByteView sector);

struct FatBootFacts {
  FatBootSector fields;
  FatTypeText typeText = FatTypeText::None;
  FileSystemKind layout = FileSystemKind::Unknown;  // Fat16 or Fat32: whose sectors-per-FAT field counts
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t totalSectors = 0;          // the 16-bit field when set, else the 32-bit one
  std::uint32_t rootDirectorySectors = 0;  // the root folder's entries in whole sectors (0 on FAT32)

  // Fat32 or Fat16 by the type text; Unknown for FAT12 and the rest.
  [[nodiscard]] FileSystemKind kind() const;
};

// `layout` Fat16 or Fat32 says whose sectors-per-FAT field to take (0x16 or
// 0x24); Unknown lets the type text decide (and, without "FAT32" or "FAT16",
// the 16-bit field when it is set).
[[nodiscard]] Expected<FatBootFacts, BootRefusal> probeFatBootSector(ByteView sector, Strictness strictness,
                                                                    FileSystemKind layout = FileSystemKind::Unknown);

struct NtfsBootFacts {
  NtfsBootSector fields;
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t sectorsPerFileRecord = 0;  // 0 when the byte is unusable (Layout lets that pass)
  std::uint32_t sectorsPerIndexBlock = 0;  // 0 when the byte is unusable

  // The volume with its backup boot sector, which the total leaves out: the
  // backup lies at first sector + total, the volume's last sector.
  [[nodiscard]] std::uint64_t volumeSectors() const { return fields.totalSectors + 1; }
};

[[nodiscard]] Expected<NtfsBootFacts, BootRefusal> probeNtfsBootSector(ByteView sector, Strictness strictness);

struct GptHeaderFacts {
  std::uint64_t myLba = 0;
  std::uint64_t alternateLba = 0;
  std::uint64_t entriesLba = 0;
  std::uint32_t entryCount = 0;
  std::uint32_t entrySize = 0;
  std::uint32_t entriesCrc = 0;

  [[nodiscard]] std::uint64_t entriesBytes() const { return static_cast<std::uint64_t>(entryCount) * entrySize; }
  [[nodiscard]] std::uint64_t entriesSectors() const;
};

// A GPT header read from sector `lba` of a disk of `diskSectors` sectors:
// its signature, size and CRC, that it names `lba` as its own, a sane entry
// size and count, and an entry array that lies on the disk.
[[nodiscard]] Expected<GptHeaderFacts, BootRefusal> probeGptHeader(ByteView sector, std::uint64_t lba,
                                                                  std::uint64_t diskSectors);

// The entry array the header describes (at least entriesBytes() long):
// nullopt when its CRC matches.
[[nodiscard]] std::optional<BootRefusal> checkGptEntries(ByteView entries, const GptHeaderFacts& header);

}  // namespace dravel::ondisk
