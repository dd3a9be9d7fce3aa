#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "partitions/PartitionSearch.h"
#include "support/DiskBuilder.h"
#include "support/GptBuilder.h"

namespace dravel::partitions {
namespace {

using storage::SparseSectorSource;
using test::DiskBuilder;
using K = FileSystemKind;

constexpr std::uint64_t kCylinder = 16065;

// A FAT32 boot sector and its backup 6 sectors on, for a volume of `total`.
void putFat32(SparseSectorSource& disk, std::uint64_t first, std::uint32_t total, std::uint8_t spc = 1) {
  DiskBuilder d(8);
  d.fat32(0, test::FatLayout{.reserved = 32, .sectorsPerFat = 800, .sectorsPerCluster = spc, .totalSectors = total,
                             .writeFatMedia = false});
  disk.write(first, d.bytes());
}

void putFat16(SparseSectorSource& disk, std::uint64_t first, std::uint32_t total) {
  DiskBuilder d(1);
  d.fat16(0, test::FatLayout{.sectorsPerFat = 64, .totalSectors = total, .writeFatMedia = false});
  disk.write(first, d.bytes());
}

// An NTFS boot sector whose total leaves out the backup, and that backup.
void putNtfs(SparseSectorSource& disk, std::uint64_t first, std::uint64_t total) {
  DiskBuilder d(1);
  d.ntfs(0, test::NtfsLayout{.totalSectors = total, .writeMftRecords = false}, false);
  disk.write(first, d.bytes());
  disk.write(first + total, d.bytes());
}

DiskGeometry geometryOf(std::uint64_t sectors) { return DiskGeometry{sectors / kCylinder, 255, 63}; }

PartitionSearchOutcome search(SparseSectorSource& disk, std::vector<KnownPartition> known = {},
                              ScanContext context = ScanContext{}) {
  const PartitionSearchTarget target{disk, disk.sectorCount(), geometryOf(disk.sectorCount()), std::move(known)};
  return searchPartitions(target, context);
}

std::vector<FoundPartition> bootFinds(std::initializer_list<FoundPartition> finds) { return finds; }

// Forty cylinders: the old layout (FAT32 at 63, NTFS on a cylinder, a
// logical FAT16 after a cylinder's first track) beside today's (a volume on
// a 1 MiB boundary).
SparseSectorSource mixedDisk() {
  SparseSectorSource disk(40 * kCylinder);
  putFat32(disk, 63, 96327);
  putNtfs(disk, 6 * kCylinder, 2 * kCylinder - 1);
  putFat32(disk, 204800, 100000);
  putFat16(disk, 20 * kCylinder + 63, 60000);
  return disk;
}

TEST(PartitionSearch, FindsVolumesOnCylinderAndMebibyteBoundaries) {
  auto disk = mixedDisk();
  const auto outcome = search(disk);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  EXPECT_FALSE(outcome.tableFull);
  // The FAT32 backups (69, 204806) and the NTFS backup (its last sector) are no volumes.
  EXPECT_EQ(outcome.found, bootFinds({{K::Fat32, 63, 63 + 96327},
                                      {K::Ntfs, 6 * kCylinder, 8 * kCylinder},
                                      {K::Fat32, 204800, 304800},
                                      {K::Fat16, 20 * kCylinder + 63, 20 * kCylinder + 63 + 60000}}));
  EXPECT_TRUE(outcome.refused.empty());
}

TEST(PartitionSearch, FindsNothingTwice) {
  auto disk = mixedDisk();
  DiskTable table;
  for (const auto& found : search(disk).found) ASSERT_TRUE(recordFound(table, 3, found));
  EXPECT_EQ(table.disk(3)->partitionCount, 4);
  EXPECT_TRUE(search(disk, knownPartitions(table, 3)).found.empty());
}

// A partition table's entries often reach past their volume (mkfs.fat rounds
// down; NTFS counts without its backup): the same volume is not found again.
TEST(PartitionSearch, TablePartitionsAreNotFoundAgainWhateverTheirEnd) {
  auto disk = mixedDisk();
  const std::vector<KnownPartition> table{{K::Fat32, 63, 6 * kCylinder},
                                          {K::Ntfs, 6 * kCylinder, 8 * kCylinder},
                                          {K::Fat32, 204800, 307200},
                                          {K::Fat16, 20 * kCylinder + 63, 21 * kCylinder}};
  EXPECT_TRUE(search(disk, table).found.empty());
  // A different file system at the same sector is another volume.
  const auto other = search(disk, {{K::Ntfs, 63, 6 * kCylinder}});
  ASSERT_FALSE(other.found.empty());
  EXPECT_EQ(other.found.front().firstSector, 63u);
}

TEST(PartitionSearch, AnNtfsBackupOnABoundaryIsNoVolume) {
  SparseSectorSource disk(10 * 2048);
  putNtfs(disk, 2048, 2048);  // the backup lies at 4096, itself a 1 MiB boundary
  EXPECT_EQ(search(disk).found, bootFinds({{K::Ntfs, 2048, 4097}}));
}

TEST(PartitionSearch, RefusedBootSectorsAreReportedNotFound) {
  SparseSectorSource disk(10 * 2048);
  putFat32(disk, 2048, 10000, 3);
  const auto outcome = search(disk);
  EXPECT_TRUE(outcome.found.empty());
  ASSERT_EQ(outcome.refused.size(), 1u);
  EXPECT_EQ(outcome.refused[0].sector, 2048u);
  EXPECT_EQ(outcome.refused[0].refusal.kind, K::Fat32);
  EXPECT_EQ(outcome.refused[0].refusal.why, ondisk::BootRefusal::BadSectorsPerCluster);
}

TEST(PartitionSearch, EndsWhenTheDisksNamedPartitionsAreUsedUp) {
  SparseSectorSource disk(100 * 2048);
  for (std::uint64_t i = 1; i <= 3; ++i) putFat32(disk, i * 20 * 2048, 10000);
  std::vector<KnownPartition> known;
  for (std::uint64_t i = 0; i < kNamedPartitions - 1; ++i) known.push_back({K::Fat16, 1'000'000 + i, 1'000'001 + i});
  const auto outcome = search(disk, known);
  EXPECT_EQ(outcome.found.size(), 1u);
  EXPECT_TRUE(outcome.tableFull);
  known.push_back({K::Fat16, 2'000'000, 2'000'001});
  const auto none = search(disk, known);
  EXPECT_TRUE(none.found.empty());
  EXPECT_TRUE(none.tableFull);
  EXPECT_EQ(none.candidatesRead, 0u);
}

TEST(PartitionSearch, StopEndsItBetweenTwoReads) {
  auto disk = mixedDisk();
  std::stop_source stop;
  stop.request_stop();
  const auto stopped = search(disk, {}, ScanContext(stop.get_token()));
  EXPECT_EQ(stopped.end, ScanEnd::Stopped);
  EXPECT_EQ(stopped.candidatesRead, 0u);

  const auto limited = search(disk, {}, ScanContext({}, nullptr, 5));
  EXPECT_EQ(limited.end, ScanEnd::Stopped);
  EXPECT_EQ(limited.candidatesRead, 5u);
  EXPECT_EQ(limited.found, bootFinds({{K::Fat32, 63, 63 + 96327}}));

  // A stop raised while a find is reported ends the search before the next read.
  std::stop_source onFind;
  ScanContext context(onFind.get_token());
  PartitionSearchOptions options;
  options.onFound = [&onFind](const FoundPartition&) { onFind.request_stop(); };
  const PartitionSearchTarget target{disk, disk.sectorCount(), geometryOf(disk.sectorCount()), {}};
  const auto first = searchPartitions(target, context, options);
  EXPECT_EQ(first.end, ScanEnd::Stopped);
  EXPECT_EQ(first.found.size(), 1u);
  EXPECT_EQ(first.candidatesRead, 2u);  // sectors 0 and 63
}

class FailingDisk final : public storage::SectorSource {
 public:
  explicit FailingDisk(bool gone) : m_gone(gone) {}
  storage::ReadStatus read(std::uint64_t, std::uint32_t, std::span<std::byte>) override {
    ++reads;
    return {m_gone ? ENODEV : EIO};
  }
  bool present() override { return !m_gone; }
  std::uint64_t sectorCount() const override { return 20 * 2048; }
  int reads = 0;

 private:
  bool m_gone;
};

TEST(PartitionSearch, UnreadableSectorsAreSkippedAndAVanishedDiskEndsIt) {
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "bad sectors");
    FailingDisk disk(gone);
    ScanContext context;
    const auto outcome = searchPartitions({disk, disk.sectorCount(), {}, {}}, context);
    EXPECT_EQ(outcome.end, gone ? ScanEnd::DeviceUnavailable : ScanEnd::Completed);
    EXPECT_TRUE(outcome.found.empty());
    // Without geometry: sector 1 (GPT), the last sector, then the 20 boundaries
    // (only the first when the disk has gone).
    EXPECT_EQ(disk.reads, gone ? 3 : 22);
    EXPECT_TRUE(context.counters().firstError.has_value());
  }
}

// The disk's first sectors were wiped with the primary GPT; the backup at the
// end still lists the volumes, one of them off every boundary.
TEST(PartitionSearch, TakesTheBackupGptWhenThePrimaryIsGone) {
  const std::uint64_t sectors = 200 * 2048;
  SparseSectorSource disk(sectors);
  putFat32(disk, 2048 + 40, 40000);
  putNtfs(disk, 40 * 2048, 20 * 2048 - 1);
  test::GptBuilder backup(sectors, sectors - 1);
  backup.entry(0, ondisk::gpt_type::microsoftReserved(), 34, 2047);
  backup.entry(1, ondisk::gpt_type::basicData(), 2048 + 40, 2048 + 40 + 40959);
  backup.entry(2, ondisk::gpt_type::basicData(), 40 * 2048, 60 * 2048 - 1);
  backup.seal();
  backup.writeTo(disk);
  EXPECT_EQ(search(disk).found, bootFinds({{K::Fat32, 2088, 2088 + 40960, FoundBy::GptTable},
                                           {K::Ntfs, 40 * 2048, 60 * 2048, FoundBy::GptTable}}));

  // An entry array whose CRC fails is not believed: only the boundary finds remain.
  std::vector<std::byte> spoiled(512);
  ASSERT_TRUE(disk.read(backup.entriesLba(), 1, spoiled));
  spoiled[200] ^= std::byte{1};
  disk.write(backup.entriesLba(), spoiled);
  EXPECT_EQ(search(disk).found, bootFinds({{K::Ntfs, 40 * 2048, 60 * 2048}}));
}

TEST(PartitionSearch, SixtyFourGibibytesWithAVolumeNearTheEnd) {
  const std::uint64_t sectors = 64ull << 21;
  SparseSectorSource disk(sectors);
  const std::uint64_t first = sectors - 64 * 2048;
  putNtfs(disk, first, 64 * 2048 - 1);

  struct Recorder final : ProgressSink {
    void total(std::uint64_t shown, std::uint64_t, std::uint64_t high) override { totals.push_back({shown, high}); }
    void position(std::uint64_t bar, std::uint64_t) override { last = bar; ++calls; }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> totals;
    std::uint64_t last = 0;
    std::uint64_t calls = 0;
  } progress;
  ScanContext context({}, &progress);
  const PartitionSearchTarget target{disk, sectors, DiskGeometry{sectors / kCylinder, 255, 63}, {}};
  const auto outcome = searchPartitions(target, context);
  EXPECT_EQ(outcome.found, bootFinds({{K::Ntfs, first, sectors}}));
  const std::uint64_t cylinders = sectors / kCylinder;
  // One read per boundary; a few cylinder boundaries are 1 MiB ones too.
  EXPECT_LE(outcome.candidatesRead, sectors / 2048 + 2 * cylinders);
  EXPECT_GT(outcome.candidatesRead, sectors / 2048 + 2 * cylinders - 16);
  ASSERT_EQ(progress.totals.size(), 1u);
  EXPECT_EQ(progress.totals[0].first, cylinders);
  EXPECT_EQ(progress.last, cylinders);
  EXPECT_LE(progress.calls, cylinders + 1);
}

TEST(PartitionSearch, AGeometryOf32SectorsPerTrackIsCountedInStandardCylinders) {
  SparseSectorSource disk(30 * kCylinder);
  putFat32(disk, 10 * kCylinder + 63, 50000);  // only the translated walk knows this spot
  const std::uint64_t sectors = disk.sectorCount();
  const PartitionSearchTarget target{disk, sectors, DiskGeometry{sectors / (64 * 32), 64, 32}, {}};
  ScanContext context;
  const auto outcome = searchPartitions(target, context);
  EXPECT_EQ(outcome.found, bootFinds({{K::Fat32, 10 * kCylinder + 63, 10 * kCylinder + 63 + 50000}}));
}

TEST(AutomaticScanTarget, AWholeDiskWithoutNtfsBootSectorTakesTheFirstFind) {
  auto disk = mixedDisk();
  const PartitionSearchTarget target{disk, disk.sectorCount(), geometryOf(disk.sectorCount()), {}};
  ScanContext context;
  // The whole disk from 63: the FAT32 boot sector there leads to no MFT.
  const auto found = automaticScanTarget(target, {63, disk.sectorCount()}, context);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (FoundPartition{K::Fat32, 63, 63 + 96327}));

  SparseSectorSource ntfs(40 * kCylinder);
  putNtfs(ntfs, 63, 40 * kCylinder - 64);
  DiskBuilder mft(1);
  mft.putText(0, "FILE");
  ntfs.write(63 + 4 * 8, mft.bytes());
  const PartitionSearchTarget whole{ntfs, ntfs.sectorCount(), geometryOf(ntfs.sectorCount()), {}};
  EXPECT_FALSE(automaticScanTarget(whole, {63, ntfs.sectorCount()}, context));
}

}  // namespace
}  // namespace dravel::partitions
