#pragma once
// The partition searches as a window's worker runs them: each opens its
// device read-only on the worker, searches, and reports its finds through a
// callback on the worker thread (the window posts them on). Nothing here
// touches a widget.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/ScanContext.h"
#include "partitions/PartitionSearch.h"
#include "partitions/VolumeBootSearch.h"
#include "storage/DriveRecord.h"

namespace dravel::app {

struct PartitionJobEnd {
  ScanEnd end = ScanEnd::Completed;  // DeviceUnavailable also when the device did not open
  std::optional<partitions::FoundPartition> target;  // the automatic start's find
};

struct DiskSearchInput {
  std::string devicePath;
  std::uint64_t mediumSectors = 0;
  partitions::DiskGeometry geometry;
  std::vector<partitions::KnownPartition> known;
};

[[nodiscard]] DiskSearchInput diskSearchInput(const storage::PhysicalDriveRecord& disk,
                                              const partitions::DiskTable& table);

PartitionJobEnd runDiskSearch(const DiskSearchInput& input, std::stop_token stop, ProgressSink& progress,
                              const std::function<void(const partitions::FoundPartition&)>& onFound);

// The automatic start before a scan of `range` (a whole disk taken as NTFS).
PartitionJobEnd runAutomaticSearch(const DiskSearchInput& input, partitions::PartitionRange range,
                                   std::stop_token stop, ProgressSink& progress);

// The whole volume device is read; `volumeSectors` (what its file system
// counts) only when the device does not say how long it is.
PartitionJobEnd runVolumeSearch(const std::string& volumePath, std::uint64_t volumeSectors,
                                const std::vector<partitions::KnownPartition>& known, std::stop_token stop,
                                ProgressSink& progress,
                                const std::function<void(const partitions::VolumeBootSector&)>& onFound);

}  // namespace dravel::app
