/*
 * Checks searchVolumeBootSectors, which walks a volume's sectors in blocks through a ScanContext
 * and reports each file-system boot sector it finds with a kind and a sector range. Backup boot
 * sectors are not reported, and neither are finds already known for the same drive.
 * RecognisedPartitions stores these finds per drive path and numbers them within each path. It
 * also gives their disk sectors from a base offset and shows them as item text. The test volume is
 * an NTFS volume formatted over older FAT32 and FAT16 volumes.
 */
#include <gtest/gtest.h>

#include "partitions/RecognisedPartitions.h"
#include "partitions/VolumeBootSearch.h"
#include "support/DiskBuilder.h"

namespace dravel::partitions {
namespace {

using storage::SparseSectorSource;
using test::DiskBuilder;
using K = FileSystemKind;

// An NTFS volume of 20480 sectors that still holds, from sector 4000, the
// FAT32 and FAT16 volumes it was formatted over.
SparseSectorSource reformattedVolume() {
  // Both the NTFS boot sector at 0 and its backup at the last sector 20479 are written.
  SparseSectorSource volume(20480);
  DiskBuilder ntfs(1);
  ntfs.ntfs(0, test::NtfsLayout{.totalSectors = 20479, .writeMftRecords = false}, false);
  volume.write(0, ntfs.bytes());
  volume.write(20479, ntfs.bytes());
  DiskBuilder fat32(8);
  fat32.fat32(0, test::FatLayout{.reserved = 32, .sectorsPerFat = 80, .totalSectors = 9000, .writeFatMedia = false});
  volume.write(4000, fat32.bytes());  // its backup boot sector at 4006 comes along
  DiskBuilder fat16(1);
  fat16.fat16(0, test::FatLayout{.sectorsPerFat = 16, .totalSectors = 50000, .writeFatMedia = false});
  volume.write(13001, fat16.bytes());
  return volume;
}

struct Found {
  K kind;
  std::uint64_t first;
  std::uint64_t end;
  friend bool operator==(const Found&, const Found&) = default;
};

std::vector<Found> finds(const VolumeSearchOutcome& outcome) {
  std::vector<Found> out;
  for (const auto& f : outcome.found) out.push_back({f.boot.kind, f.firstSector, f.endSector});
  return out;
}

TEST(VolumeBootSearch, ListsEveryBootSectorOfTheVolumeButTheBackups) {
  auto volume = reformattedVolume();
  ScanContext context;
  // The FAT32 ends at 4000 + 9000 = 13000, and neither backup is listed. The 20480 sectors took 20
  // blocks.
  const auto outcome = searchVolumeBootSectors(volume, 20480, {}, context);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  // The FAT16 claims more sectors than the volume has left: it ends with it.
  EXPECT_EQ(finds(outcome), (std::vector<Found>{{K::Ntfs, 0, 20480}, {K::Fat32, 4000, 13000}, {K::Fat16, 13001, 20480}}));
  EXPECT_EQ(context.blocksDone(), 20u);
}

TEST(VolumeBootSearch, ASecondRunOverTheSameVolumeAppendsNothing) {
  auto volume = reformattedVolume();
  RecognisedPartitions list;
  ScanContext first;
  for (const auto& f : searchVolumeBootSectors(volume, 20480, list.knownOn("\\\\.\\E:"), first).found)
    list.append("\\\\.\\E:", f, 1, 2048);
  ASSERT_EQ(list.rows().size(), 3u);
  ScanContext second;
  EXPECT_TRUE(searchVolumeBootSectors(volume, 20480, list.knownOn("\\\\.\\E:"), second).found.empty());
  // Another drive's rows are no reason to skip.
  ScanContext other;
  // knownOn filters by drive path, so finds stored for E: do not hide those on F:.
  EXPECT_EQ(searchVolumeBootSectors(volume, 20480, list.knownOn("\\\\.\\F:"), other).found.size(), 3u);
}

TEST(RecognisedPartitions, NumbersPerVolumeAndNamesTheItems) {
  auto volume = reformattedVolume();
  ScanContext context;
  const auto found = searchVolumeBootSectors(volume, 20480, {}, context).found;
  RecognisedPartitions list;
  list.append("\\\\.\\E:", found[0], 1, 2048);
  list.append("\\\\.\\F:", found[1], 2, 100);
  const auto& third = list.append("\\\\.\\E:", found[1], 1, 2048);
  // Numbers count per path, so the second E: row is 2 even though F: already has a row.
  EXPECT_EQ(third.number, 2);
  // Disk sectors add the volume's base 2048 to the find's range.
  EXPECT_EQ(third.diskFirstSector(), 2048u + 4000);
  EXPECT_EQ(third.diskEndSector(), 2048u + 13000);
  // 20480 sectors * 512 bytes is 10 MiB, and 9000 sectors is about 4.39 MiB, shown as "4 MB".
  EXPECT_EQ(recognisedItemText(list.rows()[0]), "Recognised1 - 10 MB - NTFS");
  EXPECT_EQ(recognisedItemText(third), "Recognised2 - 4 MB - FAT32");
  ASSERT_NE(list.find("\\\\.\\F:", 1), nullptr);
  EXPECT_EQ(list.find("\\\\.\\F:", 1)->diskNumber, 2);
  // F: has only one row, so number 2 there gives nullptr.
  EXPECT_EQ(list.find("\\\\.\\F:", 2), nullptr);
}

TEST(VolumeBootSearch, StopsBetweenBlocks) {
  auto volume = reformattedVolume();
  // With 2 as the third argument, the search ends as Stopped. Only the NTFS boot sector at sector
  // 0 is reported, so the run stops between blocks.
  ScanContext context({}, nullptr, 2);
  const auto outcome = searchVolumeBootSectors(volume, 20480, {}, context);
  EXPECT_EQ(outcome.end, ScanEnd::Stopped);
  EXPECT_EQ(finds(outcome), (std::vector<Found>{{K::Ntfs, 0, 20480}}));
}

}  // namespace
}  // namespace dravel::partitions
