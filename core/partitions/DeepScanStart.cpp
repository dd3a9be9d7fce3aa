/*
 * Turns the Deep Search's typed range into a ScanStart record on the physical disk. The range and
 * file system are checked first, then the range is placed by drive kind, with a logical volume's
 * range moved onto its disk by placeOnDisk. The disk is then looked up in the listing and the end
 * is clamped to the medium. Last, the record's descriptive fields are filled from the listed disk.
 */
#include "DeepScanStart.h"

#include <algorithm>

namespace dravel::partitions {

namespace {

std::string_view kindText(DeepDriveKind kind) {
  switch (kind) {
    case DeepDriveKind::HardDisk: return drive_kind::kHardDisk;
    case DeepDriveKind::Partition: return drive_kind::kPartition;
    case DeepDriveKind::Logical: return drive_kind::kLogical;
  }
  // Reached only for a value outside the enumeration; it is shown as a partition.
  return drive_kind::kPartition;
}

// A volume's fields count from its own first sector; on its disk the range
// moves by where the volume lies there, and its end keeps its distance from
// the volume's end.
void placeOnDisk(const storage::LogicalDriveRecord& volume, const DeepRangeInput& input, std::uint64_t start,
                 std::uint64_t end, DeepScanStart& out) {
  auto& record = out.start.record;
  record.logicalDevicePath = volume.devicePath();
  // Example: a volume at disk sector 2048, minSector 0 and start 100 give firstSector 2148. The
  // min keeps a start below minSector from wrapping; it counts as offset 0.
  record.firstSector = volume.diskFirstSector + (start - std::min(start, input.minSector));
  // Example: maxSector 1000 and end 900 cut 100 sectors. A volume ending at disk sector 500000
  // then ends the range at 499900. Both mins clamp at 0 instead of wrapping.
  const std::uint64_t cutAtEnd = input.maxSector - std::min(input.maxSector, end);
  record.endSector = volume.diskEndSector - std::min(volume.diskEndSector, cutAtEnd);
  out.partitionBase = volume.diskFirstSector;
  out.driveSize = volume.totalSectors;
  out.ntfsFallbackBase = volume.diskFirstSector;
  out.scannedAsPhysical = true;
}

}  // namespace

Expected<DeepScanStart, DeepRangeRefusal> deepRangeAtScanStart(const DeepRangeInput& input) {
  // Both fields must be filled, and an empty or reversed range such as 500..500 is refused before
  // the file system is checked.
  if (!input.startSector || !input.endSector || *input.endSector <= *input.startSector)
    return Unexpected{DeepRangeRefusal::EndSectorNotAfterStart};
  if (input.fileSystem == FileSystemKind::Unknown) return Unexpected{DeepRangeRefusal::UnknownFileSystem};
  const std::uint64_t start = *input.startSector;
  const std::uint64_t end = *input.endSector;

  DeepScanStart out;
  auto& record = out.start.record;
  // HardDisk and Partition items carry their disk number; a logical drive takes its volume's
  // number in the switch.
  int diskNumber = input.diskNumber;
  switch (input.kind) {
    case DeepDriveKind::Logical:
      if (!input.volume) return Unexpected{DeepRangeRefusal::DeviceGone};
      diskNumber = input.volume->diskNumber;
      placeOnDisk(*input.volume, input, start, end, out);
      break;
    case DeepDriveKind::HardDisk:
      record.firstSector = start;
      record.endSector = end;
      // With no known first partition, NTFS records are taken to count from sector 0.
      out.ntfsFallbackBase = input.firstPartitionSector.value_or(0);
      break;
    case DeepDriveKind::Partition:
      record.firstSector = start;
      record.endSector = end;
      out.partitionBase = input.partitionFirst;
      out.driveSize = input.partitionEnd;
      out.ntfsFallbackBase = input.partitionFirst;
      break;
  }
  const auto* disk = listedDisk(input.listing, diskNumber);
  if (disk == nullptr) return Unexpected{DeepRangeRefusal::DeviceGone};
  // A whole disk's size is only known once the listed disk is found, so it is set here rather than
  // in the switch.
  if (input.kind == DeepDriveKind::HardDisk) out.driveSize = disk->totalSectors;
  // Nothing past the medium's last sector can be read.
  if (disk->mediumEndSector() != 0) record.endSector = std::min(record.endSector, disk->mediumEndSector());
  // Checked again because clamping can empty a range that lay past the medium, for example start
  // 9000 on a medium ending at 8000.
  if (record.endSector <= record.firstSector) return Unexpected{DeepRangeRefusal::EndSectorNotAfterStart};

  record.driveKind = std::string(kindText(input.kind));
  record.devicePath = disk->devicePath();
  record.diskIndex = static_cast<std::uint16_t>(disk->diskNumber);
  record.diskTotalSectors = disk->totalSectors;
  record.diskSizeMiB = disk->sizeMiB;
  record.currentDiskModel = disk->model;
  record.currentDiskDescriptor = storage::physicalDescriptor(*disk);
  record.fileSystemName = std::string(fileSystemName(input.fileSystem));
  record.modeName = storage::recoveryModeName(storage::RecoveryMode::Deep);
  record.firstSectorCopy = record.firstSector;
  record.endSectorCopy = record.endSector;
  // The end as a byte offset, one sector size per sector; it is computed after the clamp, so it
  // matches the final endSector.
  record.endByteOffset = record.endSector * kSectorSize;
  return out;
}

}  // namespace dravel::partitions
