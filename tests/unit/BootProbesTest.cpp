/*
 * Checks the boot-record probes against sectors built by DiskBuilder and GptBuilder; each table
 * starts from an intact record and damages one field per row. The FAT and NTFS probes run at both
 * Strictness::Volume and Strictness::Layout, and the tables fix which BootRefusal each level
 * reports: Layout accepts several faults that Volume refuses. The GPT tests seal a header with its
 * CRC before probeGptHeader reads it back, and the header it returns then drives checkGptEntries
 * over the entry array. A CRC-32 test first checks that crc32 gives the same result when continued
 * across pieces.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/Crc32.h"
#include "ondisk/BootProbes.h"
#include "support/DiskBuilder.h"
#include "support/GptBuilder.h"

namespace dravel::ondisk {
namespace {

using test::DiskBuilder;

// 0xCBF43926 is the standard CRC-32 check value for the text "123456789".
TEST(Crc32, KnownVectorAndPieces) {
  const std::string text = "123456789";
  const auto bytes = std::as_bytes(std::span(text.data(), text.size()));
  EXPECT_EQ(crc32(bytes), 0xCBF43926u);
  // The CRC of the first four bytes is passed back in as the starting value for the other five and
  // must reach the same result, so a checksum can be built over buffers read separately.
  EXPECT_EQ(crc32(bytes.subspan(4), crc32(bytes.first(4))), 0xCBF43926u);
}

// FAT16 with 4 reserved sectors, two FATs of 32, 512 root entries (32
// sectors) in 400 sectors; FAT32 with 32 reserved and two FATs of 8.
DiskBuilder fat16Sector() {
  DiskBuilder d(1);
  // With the layout named above, the metadata takes 4 + 2 × 32 + 32 = 100 of the 400 sectors, so
  // the intact sector passes every check.
  d.fat16(0, test::FatLayout{.totalSectors = 400, .writeFatMedia = false});
  return d;
}
DiskBuilder fat32Sector() {
  DiskBuilder d(8);
  d.fat32(0, test::FatLayout{.reserved = 32, .sectorsPerFat = 8, .totalSectors = 400, .writeFatMedia = false});
  return d;
}

// One row of the FAT refusal table: make builds the intact sector, damage changes one field, and
// volume and layout hold the refusal expected at each strictness.
struct FatCase {
  const char* what;
  std::function<DiskBuilder()> make;
  std::function<void(DiskBuilder&)> damage;
  std::optional<BootRefusal> volume;  // nullopt: accepted
  // In this table Layout refuses only a bad sectors-per-cluster value, missing reserved sectors
  // and a missing FAT size; every other fault is nullopt here.
  std::optional<BootRefusal> layout;
};

TEST(ProbeFatBootSector, RefusesWithTheReason) {
  using R = BootRefusal;
  // Leaves the sector untouched, for the rows that expect acceptance.
  const auto none = [](DiskBuilder&) {};
  // The offsets follow the FAT boot sector: 0x0B bytes per sector, 0x0D sectors per cluster, 0x0E
  // reserved sectors, 0x10 FAT count, 0x16 and 0x24 the FAT16 and FAT32 FAT sizes, 0x20 the 32-bit
  // total and 0x36 the FAT16 type text. In the last row a FAT of 200 sectors needs 4 + 2 × 200 +
  // 32 = 436 sectors, more than the 400 the volume has.
  const FatCase cases[] = {
      {"intact FAT16", fat16Sector, none, std::nullopt, std::nullopt},
      {"intact FAT32", fat32Sector, none, std::nullopt, std::nullopt},
      {"no signature", fat16Sector, [](DiskBuilder& d) { d.put8(511, 0); }, R::NoBootSignature, std::nullopt},
      {"no type text", fat16Sector, [](DiskBuilder& d) { d.putText(0x36, "XYZ16   "); }, R::NoTypeText,
       std::nullopt},
      {"256-byte sectors", fat16Sector, [](DiskBuilder& d) { d.put16(0x0B, 256); }, R::BadBytesPerSector,
       std::nullopt},
      {"8 KiB sectors", fat16Sector, [](DiskBuilder& d) { d.put16(0x0B, 8192); }, R::BadBytesPerSector,
       std::nullopt},
      {"3 sectors per cluster", fat16Sector, [](DiskBuilder& d) { d.put8(0x0D, 3); }, R::BadSectorsPerCluster,
       R::BadSectorsPerCluster},
      {"0 sectors per cluster", fat32Sector, [](DiskBuilder& d) { d.put8(0x0D, 0); }, R::BadSectorsPerCluster,
       R::BadSectorsPerCluster},
      {"no reserved sectors", fat16Sector, [](DiskBuilder& d) { d.put16(0x0E, 0); }, R::NoReservedSectors,
       R::NoReservedSectors},
      {"three FATs", fat16Sector, [](DiskBuilder& d) { d.put8(0x10, 3); }, R::BadFatCount, std::nullopt},
      {"no FAT", fat32Sector, [](DiskBuilder& d) { d.put8(0x10, 0); }, R::BadFatCount, std::nullopt},
      {"no FAT16 size", fat16Sector, [](DiskBuilder& d) { d.put16(0x16, 0); }, R::NoSectorsPerFat,
       R::NoSectorsPerFat},
      {"no FAT32 size", fat32Sector, [](DiskBuilder& d) { d.put32(0x24, 0); }, R::NoSectorsPerFat,
       R::NoSectorsPerFat},
      {"no total", fat16Sector, [](DiskBuilder& d) { d.put32(0x20, 0); }, R::NoTotalSectors, std::nullopt},
      {"FATs fill the volume", fat16Sector, [](DiskBuilder& d) { d.put16(0x16, 200); }, R::LayoutPastVolume,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = c.make();
    c.damage(d);
    // Only the first 512 bytes reach the probe, even from the FAT32 builder, so the probe works
    // from a single boot sector.
    const ByteView sector(std::span(d.bytes()).first(512));
    const auto volume = probeFatBootSector(sector, Strictness::Volume);
    const auto layout = probeFatBootSector(sector, Strictness::Layout);
    // An accepted probe maps to nullopt and a refused one to its BootRefusal, so one comparison
    // covers both outcomes.
    EXPECT_EQ(volume ? std::nullopt : std::optional(volume.error()), c.volume);
    EXPECT_EQ(layout ? std::nullopt : std::optional(layout.error()), c.layout);
  }
}

TEST(ProbeFatBootSector, DecodesTheFactsByLayout) {
  auto d16 = fat16Sector();
  const auto f16 = probeFatBootSector(ByteView(d16.bytes()), Strictness::Volume);
  ASSERT_TRUE(f16);
  EXPECT_EQ(f16->kind(), FileSystemKind::Fat16);
  EXPECT_EQ(f16->sectorsPerFat, 32u);
  EXPECT_EQ(f16->totalSectors, 400u);
  // 512 root entries of 32 bytes fill 16384 bytes, which at 512 bytes per sector is 32 sectors.
  EXPECT_EQ(f16->rootDirectorySectors, 32u);

  auto d32 = fat32Sector();
  const auto f32 = probeFatBootSector(ByteView(d32.bytes()), Strictness::Volume);
  ASSERT_TRUE(f32);
  EXPECT_EQ(f32->kind(), FileSystemKind::Fat32);
  EXPECT_EQ(f32->sectorsPerFat, 8u);
  // FAT32 keeps its root directory in clusters, so no fixed root-directory sectors are counted.
  EXPECT_EQ(f32->rootDirectorySectors, 0u);

  // The 16-bit total counts when it is set; the caller's layout picks the FAT size.
  d16.put16(0x13, 300);
  // On this FAT16 sector the FAT32 FAT-size field is used only when the caller names
  // FileSystemKind::Fat32; the second expectation below gets 77 that way.
  d16.put32(0x24, 77);
  EXPECT_EQ(probeFatBootSector(ByteView(d16.bytes()), Strictness::Volume)->totalSectors, 300u);
  EXPECT_EQ(probeFatBootSector(ByteView(d16.bytes()), Strictness::Layout, FileSystemKind::Fat32)->sectorsPerFat, 77u);
  // FAT12 is a FAT volume but none of the kinds the engines walk.
  d16.putText(0x36, "FAT12   ");
  // The probe still accepts the sector; only kind() says it is none of the walked kinds.
  const auto f12 = probeFatBootSector(ByteView(d16.bytes()), Strictness::Volume);
  ASSERT_TRUE(f12);
  EXPECT_EQ(f12->kind(), FileSystemKind::Unknown);
  // 511 bytes is one short of a sector, so even the lenient Layout probe refuses with TooShort.
  EXPECT_EQ(probeFatBootSector(ByteView(std::span(d16.bytes()).first(511)), Strictness::Layout).error(),
            BootRefusal::TooShort);
}

TEST(ProbeNtfsBootSector, RefusesWithTheReason) {
  using R = BootRefusal;
  struct Case {
    const char* what;
    std::function<void(DiskBuilder&)> damage;
    std::optional<BootRefusal> volume;
    std::optional<BootRefusal> layout;
  };
  // Offsets: 3 the type text, 0x0B bytes per sector, 0x0D sectors per cluster, 0x28 the 64-bit
  // total, 0x40 the file-record size. 0xFA read as a signed byte is -6, meaning a record of 2^6 =
  // 64 bytes, which Volume refuses.
  const Case cases[] = {
      {"intact", [](DiskBuilder&) {}, std::nullopt, std::nullopt},
      {"no signature", [](DiskBuilder& d) { d.put8(510, 0); }, R::NoBootSignature, std::nullopt},
      {"no type text", [](DiskBuilder& d) { d.putText(3, "MSDOS5.0"); }, R::NoTypeText, std::nullopt},
      {"bytes per sector 0", [](DiskBuilder& d) { d.put16(0x0B, 0); }, R::BadBytesPerSector, std::nullopt},
      {"sectors per cluster 0", [](DiskBuilder& d) { d.put8(0x0D, 0); }, R::BadSectorsPerCluster,
       R::BadSectorsPerCluster},
      {"no total", [](DiskBuilder& d) { d.put64(0x28, 0); }, R::NoTotalSectors, std::nullopt},
      {"record size of 64 bytes", [](DiskBuilder& d) { d.put8(0x40, 0xFA); }, R::BadFileRecordSize, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiskBuilder d(1);
    // A fresh sector for every row, so one row's damage never carries into the next.
    d.ntfs(0, test::NtfsLayout{.totalSectors = 40000, .writeMftRecords = false}, false);
    c.damage(d);
    const auto volume = probeNtfsBootSector(ByteView(d.bytes()), Strictness::Volume);
    const auto layout = probeNtfsBootSector(ByteView(d.bytes()), Strictness::Layout);
    EXPECT_EQ(volume ? std::nullopt : std::optional(volume.error()), c.volume);
    EXPECT_EQ(layout ? std::nullopt : std::optional(layout.error()), c.layout);
  }
  DiskBuilder d(1);
  // 0xF4 read as a signed byte is -12, so a cluster is 2^12 sectors.
  d.ntfs(0, test::NtfsLayout{.sectorsPerCluster = 0xF4, .totalSectors = 40000, .writeMftRecords = false}, false);
  const auto f = probeNtfsBootSector(ByteView(d.bytes()), Strictness::Volume);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sectorsPerCluster, 4096u);  // 2^12 sectors: clusters of 2 MiB
  // One more than the 40000 written as the total.
  EXPECT_EQ(f->volumeSectors(), 40001u);
}

TEST(ProbeGptHeader, ChecksCrcLocationAndSizes) {
  using R = BootRefusal;
  constexpr std::uint64_t kDisk = 4096;
  struct Case {
    const char* what;
    std::function<void(test::GptBuilder&)> damage;
    // The sector the header is said to have been read from; the probe compares it with the
    // location the header records.
    std::uint64_t readAt;
    std::optional<BootRefusal> refusal;
    bool afterSeal = false;  // a change the CRC must notice
  };
  // Offsets: 0x0C header size, 0x48 first sector of the entry array, 0x50 entry count, 0x54 entry
  // size. An entry count of zero or of a million both come back as BadGptEntrySize. The array
  // takes 32 sectors, as the next test shows, so placed at kDisk - 8 it would run past the disk's
  // end.
  const Case cases[] = {
      {"intact primary", [](test::GptBuilder&) {}, 1, std::nullopt},
      {"read as if at the end", [](test::GptBuilder&) {}, kDisk - 1, R::GptHeaderMisplaced},
      {"no signature", [](test::GptBuilder& g) { g.header[0] = std::byte{'X'}; }, 1, R::NoGptSignature},
      {"one bit flipped", [](test::GptBuilder& g) { g.header[0x30] ^= std::byte{1}; }, 1, R::BadGptHeaderCrc, true},
      {"header size 40", [](test::GptBuilder& g) { g.setHeader32(0x0C, 40); }, 1, R::BadGptHeaderSize},
      {"entry size 100", [](test::GptBuilder& g) { g.setHeader32(0x54, 100); }, 1, R::BadGptEntrySize},
      {"no entries", [](test::GptBuilder& g) { g.setHeader32(0x50, 0); }, 1, R::BadGptEntrySize},
      {"a million entries", [](test::GptBuilder& g) { g.setHeader32(0x50, 1000000); }, 1, R::BadGptEntrySize},
      {"entries past the disk", [](test::GptBuilder& g) { g.setHeader64(0x48, kDisk - 8); }, 1,
       R::GptEntriesOutsideDisk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::GptBuilder g(kDisk, 1);
    g.entry(0, gpt_type::basicData(), 2048, 4000);
    // Damage made before seal gets a fresh CRC, so the probe must blame the field itself; only the
    // bit flip comes after seal and must show up as a CRC mismatch.
    if (!c.afterSeal) c.damage(g);
    g.seal();
    if (c.afterSeal) c.damage(g);
    const auto header = probeGptHeader(ByteView(g.header), c.readAt, kDisk);
    EXPECT_EQ(header ? std::nullopt : std::optional(header.error()), c.refusal);
  }
}

TEST(CheckGptEntries, TheArrayMustMatchItsCrc) {
  test::GptBuilder g(4096, 1);
  g.entry(0, gpt_type::basicData(), 2048, 4000);
  g.seal();
  const auto header = probeGptHeader(ByteView(g.header), 1, 4096);
  ASSERT_TRUE(header);
  // The array of the sealed header fills 32 sectors.
  EXPECT_EQ(header->entriesSectors(), 32u);
  // nullopt means the array matches the CRC stored in the header.
  EXPECT_EQ(checkGptEntries(ByteView(g.entries), *header), std::nullopt);
  // One flipped bit leaves the array's size intact and changes only its CRC.
  g.entries[200] ^= std::byte{0x40};
  EXPECT_EQ(checkGptEntries(ByteView(g.entries), *header), BootRefusal::BadGptEntriesCrc);
  // 100 bytes is less than the 32 sectors the header describes, so the expected refusal is
  // TooShort, not a CRC mismatch.
  EXPECT_EQ(checkGptEntries(ByteView(std::span(g.entries).first(100)), *header), BootRefusal::TooShort);
}

}  // namespace
}  // namespace dravel::ondisk
