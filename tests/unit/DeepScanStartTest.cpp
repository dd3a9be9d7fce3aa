// The Deep Search's scan start: the fields' range on each kind of drive item
// moved onto the physical disk, the values the engines fall back on, and the
// refusals in the order the window gives their messages.

#include <gtest/gtest.h>

#include "partitions/DeepScanStart.h"

namespace dravel::partitions {
namespace {

// The only disk number the listing holds; goneDisk's 7 names no listed disk and is refused as
// DeviceGone.
constexpr int kDisk = 1;
// The medium's real sector count, beyond the 129024 whole-cylinder count in the listing. The
// whole-disk cases expect the range end to be cut here, while the drive size they report is the
// 129024 count.
constexpr std::uint64_t kDiskSectors = 131072;

storage::EnumerationState listing() {
  storage::PhysicalDriveRecord disk;
  disk.diskNumber = kDisk;
  disk.totalSectors = 129024;  // whole cylinders
  disk.deviceSectors = kDiskSectors;
  storage::EnumerationState state;
  state.disks.push_back(disk);
  return state;
}

// A drive-letter record spanning [first, first + sectors) on the disk. The logical cases place it
// at 2048 with 100000 sectors, so field 0 maps to disk sector 2048.
storage::LogicalDriveRecord volumeAt(std::uint64_t first, std::uint64_t sectors) {
  storage::LogicalDriveRecord v;
  v.letterColon = "E:";
  v.diskNumber = kDisk;
  v.totalSectors = sectors;
  v.diskFirstSector = first;
  v.diskEndSector = first + sectors;
  return v;
}

// Expected results: first and end are the record's disk sectors; base, size and ntfsBase are the
// partition base, drive size and NTFS fallback base that the scan start reports.
struct RangeCase {
  std::string name;
  DeepRangeInput input;
  std::uint64_t first;
  std::uint64_t end;
  std::uint64_t base;
  std::uint64_t size;
  std::uint64_t ntfsBase;
};

// Every case starts as a FAT32 item on kDisk, so it passes the file-system and device checks
// unless a helper below changes them.
DeepRangeInput with(DeepDriveKind kind, std::uint64_t start, std::uint64_t end) {
  DeepRangeInput in;
  in.kind = kind;
  in.startSector = start;
  in.endSector = end;
  in.diskNumber = kDisk;
  in.fileSystem = FileSystemKind::Fat32;
  return in;
}

// The disk number is -1, so the disk can only come from the volume record. The expected
// PhysicalDrive1 path depends on that record's kDisk. LogicalNarrowed traces as 2048 + 100 = 2148
// and 2048 + 90000 = 92048.
DeepRangeInput logical(std::uint64_t start, std::uint64_t end) {
  auto in = with(DeepDriveKind::Logical, start, end);
  in.diskNumber = -1;
  in.volume = volumeAt(2048, 100000);
  in.maxSector = 100000;
  return in;
}

// Partition fields are already disk sectors, so 3000..50000 pass through unchanged. The expected
// drive size is the partition's end, 102048.
DeepRangeInput partition(std::uint64_t start, std::uint64_t end) {
  auto in = with(DeepDriveKind::Partition, start, end);
  in.partitionFirst = 2048;
  in.partitionEnd = 102048;
  return in;
}

// A whole disk has base 0. Its first partition's sector, 2048, shows up only as the NTFS fallback
// base.
DeepRangeInput wholeDisk(std::uint64_t start, std::uint64_t end) {
  auto in = with(DeepDriveKind::HardDisk, start, end);
  in.firstPartitionSector = 2048;
  return in;
}

class DeepRange : public ::testing::TestWithParam<RangeCase> {};

// The input keeps a pointer to this local listing, so the listing must outlive the call. The byte
// end is checked as endSector × 512.
TEST_P(DeepRange, MapsTheFieldsOntoTheDisk) {
  const auto state = listing();
  auto input = GetParam().input;
  input.listing = &state;
  const auto start = deepRangeAtScanStart(input);
  ASSERT_TRUE(start);
  const auto& r = start->start.record;
  EXPECT_EQ(r.firstSector, GetParam().first);
  EXPECT_EQ(r.endSector, GetParam().end);
  EXPECT_EQ(start->partitionBase, GetParam().base);
  EXPECT_EQ(start->driveSize, GetParam().size);
  EXPECT_EQ(start->ntfsFallbackBase, GetParam().ntfsBase);
  EXPECT_EQ(r.devicePath, "\\\\.\\PhysicalDrive1");
  EXPECT_EQ(r.modeName, "Deep Search");
  EXPECT_EQ(r.endByteOffset, r.endSector * 512);
}

INSTANTIATE_TEST_SUITE_P(
    Items, DeepRange,
    ::testing::Values(
        RangeCase{"LogicalWholeVolume", logical(0, 100000), 2048, 102048, 2048, 100000, 2048},
        // The fields count from the volume's start; the end keeps its distance from the volume's end.
        RangeCase{"LogicalNarrowed", logical(100, 90000), 2148, 92048, 2048, 100000, 2048},
        RangeCase{"PartitionNarrowed", partition(3000, 50000), 3000, 50000, 2048, 102048, 2048},
        RangeCase{"WholeDiskFallsBackOnItsFirstPartition", wholeDisk(0, kDiskSectors), 0, kDiskSectors, 0, 129024,
                  2048},
        // Nothing past the medium's last sector is read.
        RangeCase{"EndCutAtTheMedium", wholeDisk(10, kDiskSectors + 500), 10, kDiskSectors, 0, 129024, 2048}),
    [](const auto& param) { return param.param.name; });

struct RefusalCase {
  std::string name;
  DeepRangeInput input;
  DeepRangeRefusal refusal;
};

DeepRangeInput unknownFileSystem() {
  auto in = partition(3000, 4000);
  in.fileSystem = FileSystemKind::Unknown;
  return in;
}

DeepRangeInput noStart() {
  auto in = partition(3000, 4000);
  in.startSector.reset();
  return in;
}

DeepRangeInput goneDisk() {
  auto in = partition(3000, 4000);
  in.diskNumber = 7;
  return in;
}

DeepRangeInput goneVolume() {
  auto in = logical(0, 100);
  in.volume.reset();
  return in;
}

class DeepRangeRefused : public ::testing::TestWithParam<RefusalCase> {};

// The result carries either a start or a refusal; error() is read only after the failure is
// asserted.
TEST_P(DeepRangeRefused, SaysWhy) {
  const auto state = listing();
  auto input = GetParam().input;
  input.listing = &state;
  const auto start = deepRangeAtScanStart(input);
  ASSERT_FALSE(start);
  EXPECT_EQ(start.error(), GetParam().refusal);
}

// An empty start field counts as an end not after the start. A start at kDiskSectors also does:
// the end is cut to the medium, leaving 131072..131072, which is empty.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DeepRangeRefused,
    ::testing::Values(RefusalCase{"StartEqualsEnd", partition(3000, 3000), DeepRangeRefusal::EndSectorNotAfterStart},
                      RefusalCase{"EmptyField", noStart(), DeepRangeRefusal::EndSectorNotAfterStart},
                      RefusalCase{"StartPastTheMedium", wholeDisk(kDiskSectors, kDiskSectors + 10),
                                  DeepRangeRefusal::EndSectorNotAfterStart},
                      RefusalCase{"UnknownFileSystem", unknownFileSystem(), DeepRangeRefusal::UnknownFileSystem},
                      RefusalCase{"DiskNoLongerListed", goneDisk(), DeepRangeRefusal::DeviceGone},
                      RefusalCase{"VolumeNoLongerListed", goneVolume(), DeepRangeRefusal::DeviceGone}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace dravel::partitions
