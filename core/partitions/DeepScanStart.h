#pragma once
// The Deep Search's scan start: the sector range the user narrowed, on the
// drive item chosen, turned into the range a scan reads on the physical
// disk, with the values the engines fall back on. Typed input from the
// window or the command line; nothing is read back from display texts.

#include <cstdint>
#include <optional>

#include "ScanStart.h"
#include "common/Expected.h"
#include "common/FileSystemKind.h"
#include "ondisk/Sector.h"
#include "storage/DriveRecord.h"
#include "storage/Enumeration.h"

namespace dravel::partitions {

enum class DeepDriveKind { HardDisk, Partition, Logical };

struct DeepRangeInput {
  DeepDriveKind kind = DeepDriveKind::HardDisk;
  // The Start and End Sector fields; empty when a field is empty. A logical
  // drive's fields count from the volume's own first sector.
  std::optional<std::uint64_t> startSector;
  std::optional<std::uint64_t> endSector;  // one past the last sector read
  // The range the fields could take (the slider's Min and Max).
  std::uint64_t minSector = 0;
  std::uint64_t maxSector = 0;
  int diskNumber = -1;                    // HardDisk and Partition: the disk the item belongs to
  std::uint64_t partitionFirst = 0;       // Partition: its first sector and one past its last
  std::uint64_t partitionEnd = 0;
  std::optional<std::uint64_t> firstPartitionSector;  // HardDisk: where its first partition begins
  std::optional<storage::LogicalDriveRecord> volume;  // Logical: the selected drive's record
  const storage::EnumerationState* listing = nullptr;  // the drives listed with the tree
  FileSystemKind fileSystem = FileSystemKind::Unknown;
};

enum class DeepRangeRefusal {
  EndSectorNotAfterStart,  // kEndSectorMessage
  UnknownFileSystem,       // "Select file system type for recovery of selected drive."
  DeviceGone,              // kDeviceGoneMessage
};

struct DeepScanStart {
  ScanStart start;                  // the range on the physical disk, the device, the file system
  std::uint64_t partitionBase = 0;  // where the selected partition or volume begins on its disk
  std::uint64_t driveSize = 0;      // sectors of the drive (a partition: its end sector)
  // Where an NTFS volume is taken to begin when its records do not say: the
  // partition's base, or for a whole disk its first partition's.
  std::uint64_t ntfsFallbackBase = 0;
  bool scannedAsPhysical = false;   // a logical drive scanned over its area on its disk
};

// Checks in the order the window gives its messages: the range, then the
// file system, then that the disk is still listed.
[[nodiscard]] Expected<DeepScanStart, DeepRangeRefusal> deepRangeAtScanStart(const DeepRangeInput& input);

}  // namespace dravel::partitions
