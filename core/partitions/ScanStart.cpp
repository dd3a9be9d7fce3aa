/*
 * Builds the scan's selection record from the selected tree item. The item kind decides where the
 * first and end sectors come from: the volume's area on its disk, the whole disk from sector 63,
 * or the recorded partition. The listed disk then fills the disk fields, and the range is clipped
 * to the medium and checked. Only after that are the mode name, the sector copies and the byte end
 * set. A refusal returns before the record is complete.
 */
#include "ScanStart.h"

#include <algorithm>

#include "FileSystemRecognition.h"
#include "common/Text.h"

namespace dravel::partitions {
namespace {

std::string wholeDiskFileSystem(const ScanStartInput& input, std::uint64_t end) {
  // With exactly one partition on the disk, its file system names the whole disk. Otherwise the
  // tree's name is used, and only when both are missing is the name guessed from the span between
  // sector 63 and the end.
  if (input.diskFileSystems.size() == 1) return normaliseFileSystemName(input.diskFileSystems.front());
  if (!trim(input.treeFileSystemName).empty()) return normaliseFileSystemName(input.treeFileSystemName);
  return guessFileSystemBySize(kWholeDiskFirstSector, end);
}

void takeCurrentDisk(SelectionRecord& record, const storage::PhysicalDriveRecord& disk) {
  record.diskIndex = static_cast<std::uint16_t>(disk.diskNumber);
  record.devicePath = disk.devicePath();
  record.diskSizeMiB = disk.sizeMiB;
  record.diskTotalSectors = disk.totalSectors;
  record.currentDiskModel = disk.model;
  record.currentDiskDescriptor = trim(storage::physicalDescriptor(disk));
}

}  // namespace

const storage::PhysicalDriveRecord* listedDisk(const storage::EnumerationState* listing, int number) {
  // A missing listing, a negative number and a number that no listed disk has all give nullptr.
  if (listing == nullptr || number < 0) return nullptr;
  const auto found = std::find_if(listing->disks.begin(), listing->disks.end(),
                                  [number](const auto& disk) { return disk.diskNumber == number; });
  return found != listing->disks.end() ? &*found : nullptr;
}

std::string panelValue(const std::vector<storage::InfoRow>& panel, std::size_t row) {
  // Rows beyond the panel give an empty string, which panelNumber turns into 0 through value_or.
  return row < panel.size() ? trim(panel[row].value) : std::string();
}

std::uint64_t panelNumber(const std::vector<storage::InfoRow>& panel, std::size_t row) {
  return parseUnsigned(panelValue(panel, row)).value_or(0);
}

Expected<ScanStart, ScanStartRefusal> selectionAtScanStart(const ScanStartInput& input) {
  ScanStart start;
  auto& record = start.record;
  record.driveKind = input.driveKind;
  int diskNumber = -1;
  const std::string_view kind = input.driveKind;
  if (kind == drive_kind::kLogical) {
    // A logical item without its volume record is refused like a disk that has vanished from the
    // listing.
    if (!input.volume) return Unexpected{ScanStartRefusal::DeviceGone};
    diskNumber = input.volume->diskNumber;
    record.fileSystemName = normaliseFileSystemName(input.volume->fileSystemName);
    record.logicalDevicePath = input.volume->devicePath();
    record.firstSector = input.volume->diskFirstSector;
    record.endSector = input.volume->diskEndSector;
    record.dynamicDisk = input.volume->dynamicDisk;
    if (record.dynamicDisk) start.startNote = std::string(kDynamicDiskNote);
  } else if (kind == drive_kind::kHardDisk) {
    diskNumber = input.diskNumber;
    record.firstSector = kWholeDiskFirstSector;
  } else {
    diskNumber = input.diskNumber;
    record.fileSystemName = normaliseFileSystemName(input.fileSystemName);
    record.firstSector = input.partitionFirst;
    record.endSector = input.partitionEnd;
  }

  const auto* disk = listedDisk(input.listing, diskNumber);
  if (disk == nullptr) return Unexpected{ScanStartRefusal::DeviceGone};
  takeCurrentDisk(record, *disk);
  if (kind == drive_kind::kHardDisk) {
    // The larger of the reported sector count and the medium end, so a zero in either figure still
    // leaves an end; the clip below brings it back to the medium.
    record.endSector = std::max(disk->totalSectors, disk->mediumEndSector());
    record.fileSystemName = wholeDiskFileSystem(input, record.endSector);
  }
  // Nothing past the medium's last sector can be read.
  if (disk->mediumEndSector() != 0) record.endSector = std::min(record.endSector, disk->mediumEndSector());

  // An end of 0 is refused even when the start is 0; a partition with first 2048 and end 2048 is
  // refused too.
  if (record.endSector == 0 || record.endSector <= record.firstSector)
    return Unexpected{ScanStartRefusal::EndSectorNotAfterStart};
  const auto& fs = record.fileSystemName;
  // Only these exact spellings of the normalised name pass in Basic Search.
  if (input.requireSupportedFileSystem && fs != "NTFS" && fs != "FAT16" && fs != "FAT32")
    return Unexpected{ScanStartRefusal::UnsupportedFileSystem};

  record.modeName = storage::recoveryModeName(input.mode);
  record.firstSectorCopy = record.firstSector;
  record.endSectorCopy = record.endSector;
  // The byte end counts 512-byte sectors: an end of 2048 gives 1048576.
  record.endByteOffset = record.endSector * 512;
  return start;
}

}  // namespace dravel::partitions
