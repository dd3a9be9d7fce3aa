/*
 * Runs the three partition searches for a worker. Each opens its device, builds a ScanContext from
 * the stop token and progress sink, calls the partition search and returns how it ended. Only
 * runAutomaticSearch fills PartitionJobEnd::target. A device that does not open ends any of them
 * as DeviceUnavailable before any search.
 */
#include "PartitionSearchJobs.h"

#include "storage/SectorSource.h"

namespace dravel::app {

DiskSearchInput diskSearchInput(const storage::PhysicalDriveRecord& disk, const partitions::DiskTable& table) {
  // The disk's geometry and the partitions the table already knows for this disk number go to the
  // search, with the medium's end sector as mediumSectors.
  return DiskSearchInput{disk.devicePath(), disk.mediumEndSector(),
                         partitions::DiskGeometry{disk.cylinders, disk.tracksPerCylinder, disk.sectorsPerTrack},
                         partitions::knownPartitions(table, disk.diskNumber)};
}

PartitionJobEnd runDiskSearch(const DiskSearchInput& input, std::stop_token stop, ProgressSink& progress,
                              const std::function<void(const partitions::FoundPartition&)>& onFound) {
  auto source = storage::OpenDeviceSource::open(input.devicePath);
  if (!source) return {ScanEnd::DeviceUnavailable, std::nullopt};
  ScanContext context(std::move(stop), &progress);
  const partitions::PartitionSearchTarget target{*source, input.mediumSectors, input.geometry, input.known};
  partitions::PartitionSearchOptions options;
  options.onFound = onFound;
  return {partitions::searchPartitions(target, context, options).end, std::nullopt};
}

PartitionJobEnd runAutomaticSearch(const DiskSearchInput& input, partitions::PartitionRange range,
                                   std::stop_token stop, ProgressSink& progress) {
  auto source = storage::OpenDeviceSource::open(input.devicePath);
  if (!source) return {ScanEnd::DeviceUnavailable, std::nullopt};
  ScanContext context(std::move(stop), &progress);
  const partitions::PartitionSearchTarget target{*source, input.mediumSectors, input.geometry, input.known};
  auto found = partitions::automaticScanTarget(target, range, context);
  // The end is derived from the stop token alone. A stop requested during the scan reports Stopped
  // even when something was found, and that find is still returned.
  return {context.stopRequested() ? ScanEnd::Stopped : ScanEnd::Completed, found};
}

PartitionJobEnd runVolumeSearch(const std::string& volumePath, std::uint64_t volumeSectors,
                                const std::vector<partitions::KnownPartition>& known, std::stop_token stop,
                                ProgressSink& progress,
                                const std::function<void(const partitions::VolumeBootSector&)>& onFound) {
  auto source = storage::OpenDeviceSource::open(volumePath);
  if (!source) return {ScanEnd::DeviceUnavailable, std::nullopt};
  // The file system counts only what it uses; the volume goes on to its
  // last sector (an NTFS backup boot sector lies there).
  const std::uint64_t sectors = source->sectorCount() != 0 ? source->sectorCount() : volumeSectors;
  ScanContext context(std::move(stop), &progress);
  return {partitions::searchVolumeBootSectors(*source, sectors, known, context, onFound).end, std::nullopt};
}

}  // namespace dravel::app
