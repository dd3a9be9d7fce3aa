/*
 * Checks how selectionAtScanStart turns a ScanStartInput into either a start record or a
 * ScanStartRefusal. The input carries the drive kind, disk number, sector range, file-system
 * names, recovery mode and a pointer to an enumeration listing. Each test first builds a listing
 * with one disk whose whole-cylinder sector count (129024) is smaller than its device sector count
 * (131072). This lets the assertions show which of the two bounds a scan uses. Partitions, whole
 * disks and logical volumes are covered, along with each refusal reason.
 */
#include <gtest/gtest.h>

#include "partitions/ScanStart.h"
#include "storage/InfoPanels.h"

namespace dravel::partitions {
namespace {

using storage::RecoveryMode;

// The listing holds one disk whose totalSectors is the whole-cylinder count while deviceSectors is
// the real medium size. sizeMiB divides by 2048 because 2048 sectors of 512 bytes make one MiB, so
// 131072 gives 64.
storage::EnumerationState listingWithDisk(int number, std::uint64_t wholeCylinderSectors, std::uint64_t deviceSectors) {
  storage::PhysicalDriveRecord disk;
  disk.diskNumber = number;
  disk.model = "sample.img Device";
  disk.sizeText = "64.00 MB";
  disk.totalSectors = wholeCylinderSectors;
  disk.deviceSectors = deviceSectors;
  disk.sizeMiB = deviceSectors / 2048;
  storage::EnumerationState state;
  state.disks.push_back(disk);
  return state;
}

// The input stores only the address of `listing`, so the caller's listing must outlive every use
// of the returned input.
ScanStartInput partitionInput(const storage::EnumerationState& listing, const std::string& fileSystem,
                              std::uint64_t first, std::uint64_t end, RecoveryMode mode = RecoveryMode::Basic) {
  ScanStartInput input;
  input.driveKind = std::string(drive_kind::kPartition);
  input.diskNumber = 1;
  input.partitionFirst = first;
  input.partitionEnd = end;
  input.fileSystemName = fileSystem;
  input.listing = &listing;
  input.mode = mode;
  // A supported file system is demanded only in Basic mode, which is what lets the Deep test pass
  // an empty name.
  input.requireSupportedFileSystem = mode == RecoveryMode::Basic;
  return input;
}

TEST(ScanStart, PartitionIsTakenFromItsRecord) {
  const auto listing = listingWithDisk(1, 129024, 131072);
  // The range runs from 2048 to 131072; the end equals deviceSectors, not the smaller
  // whole-cylinder total.
  const auto start = selectionAtScanStart(partitionInput(listing, "FAT32", 2048, 131072));
  ASSERT_TRUE(start);
  const auto& r = start->record;
  EXPECT_EQ(r.devicePath, "\\\\.\\PhysicalDrive1");
  EXPECT_EQ(r.diskIndex, 1);
  EXPECT_EQ(r.fileSystemName, "FAT32");
  EXPECT_EQ(r.modeName, "Basic Search");
  EXPECT_EQ(r.firstSector, 2048u);
  // Bounded by the medium, not by its last whole cylinder.
  EXPECT_EQ(r.endSector, 131072u);
  EXPECT_EQ(r.firstSectorCopy, 2048u);
  EXPECT_EQ(r.endSectorCopy, 131072u);
  // The byte offset is the end sector times 512: 131072 * 512 = 67108864.
  EXPECT_EQ(r.endByteOffset, 131072u * 512);
  // diskTotalSectors still reports the whole-cylinder count, even though endSector used the device
  // count.
  EXPECT_EQ(r.diskTotalSectors, 129024u);
  EXPECT_EQ(r.currentDiskModel, "sample.img Device");
  EXPECT_TRUE(start->startNote.empty());
}

TEST(ScanStart, Refusals) {
  const auto listing = listingWithDisk(1, 129024, 131072);
  struct Case {
    const char* name;
    ScanStartInput input;
    ScanStartRefusal refusal;
  };
  // The listing only has disk 1, so asking for disk 3 must be refused as DeviceGone.
  auto otherDisk = partitionInput(listing, "FAT32", 2048, 4096);
  otherDisk.diskNumber = 3;
  // A range that starts past the medium is refused as EndSectorNotAfterStart. The end 300000 is
  // bounded to 131072, which is not after 200000.
  const std::vector<Case> cases = {
      {"end 0", partitionInput(listing, "FAT32", 0, 0), ScanStartRefusal::EndSectorNotAfterStart},
      {"end = first", partitionInput(listing, "FAT32", 4096, 4096),
       ScanStartRefusal::EndSectorNotAfterStart},
      {"starts past the medium", partitionInput(listing, "FAT32", 200000, 300000),
       ScanStartRefusal::EndSectorNotAfterStart},
      {"unknown in Basic", partitionInput(listing, "", 2048, 4096),
       ScanStartRefusal::UnsupportedFileSystem},
      {"disk gone", otherDisk, ScanStartRefusal::DeviceGone},
  };
  for (const auto& c : cases) {
    const auto start = selectionAtScanStart(c.input);
    // The result is an expected-like value: false on refusal, with the reason in error().
    ASSERT_FALSE(start) << c.name;
    EXPECT_EQ(start.error(), c.refusal) << c.name;
  }
}

// In Deep mode an empty file-system name is accepted and shown as "Unknown".
TEST(ScanStart, UnknownFileSystemIsAcceptedOutsideBasicSearch) {
  const auto listing = listingWithDisk(1, 129024, 131072);
  const auto start =
      selectionAtScanStart(partitionInput(listing, "", 2048, 4096, RecoveryMode::Deep));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->record.fileSystemName, "Unknown");
  EXPECT_EQ(start->record.modeName, "Deep Search");
}

// For a whole disk, the file-system name is chosen as follows. A single child's name is used. A
// tree name overrides the children. With several children and no tree name, the name is guessed
// from the 64 MiB size. With no children, FAT32 is also guessed.
TEST(ScanStart, WholeDiskFileSystem) {
  const auto listing = listingWithDisk(0, 129024, 131072);
  struct Case {
    std::vector<std::string> children;
    std::string treeName;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"NTFS"}, "", "NTFS"},
      {{"FAT32", "NTFS"}, "", "FAT32"},  // guess by size: 64 MiB
      {{"FAT32", "NTFS"}, "FAT16", "FAT16"},
      {{}, "", "FAT32"},
  };
  for (const auto& c : cases) {
    ScanStartInput input;
    input.driveKind = std::string(drive_kind::kHardDisk);
    input.diskNumber = 0;
    input.diskFileSystems = c.children;
    input.treeFileSystemName = c.treeName;
    input.listing = &listing;
    input.requireSupportedFileSystem = true;
    const auto start = selectionAtScanStart(input);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->record.fileSystemName, c.expected);
    EXPECT_EQ(start->record.firstSector, kWholeDiskFirstSector);
    EXPECT_EQ(start->record.endSector, 131072u);
    EXPECT_EQ(start->record.devicePath, "\\\\.\\PhysicalDrive0");
  }
}

// The volume's range is taken from its own diskFirstSector and diskEndSector. The disk number
// selects the physical device, and the drive letter forms the logical path.
TEST(ScanStart, VolumeIsScannedOverItsAreaOnTheDisk) {
  const auto listing = listingWithDisk(2, 129024, 131072);
  storage::LogicalDriveRecord volume;
  volume.letterColon = "E:";
  volume.fileSystemName = "FAT32";
  volume.totalSectors = 129024 - 2048;
  volume.diskNumber = 2;
  volume.diskFirstSector = 2048;
  // The expected endSector 131072 shows that the claimed end of 140000 is bounded by the medium.
  volume.diskEndSector = 140000;  // claims more than the medium holds
  // The dynamic flag changes only the start note, not the sectors or paths.
  for (const bool dynamic : {false, true}) {
    volume.dynamicDisk = dynamic;
    ScanStartInput input;
    input.driveKind = std::string(drive_kind::kLogical);
    input.volume = volume;
    input.listing = &listing;
    input.requireSupportedFileSystem = true;
    const auto start = selectionAtScanStart(input);
    ASSERT_TRUE(start);
    const auto& r = start->record;
    EXPECT_EQ(r.devicePath, "\\\\.\\PhysicalDrive2");
    EXPECT_EQ(r.logicalDevicePath, "\\\\.\\E:");
    EXPECT_EQ(r.firstSector, 2048u);
    EXPECT_EQ(r.endSector, 131072u);
    EXPECT_EQ(r.fileSystemName, "FAT32");
    EXPECT_EQ(start->startNote, dynamic ? "This is a Dynamic disk. \r\n\r\n" : "");
  }
}

}  // namespace
}  // namespace dravel::partitions
