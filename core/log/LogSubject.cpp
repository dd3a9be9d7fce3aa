// What a log says of the drive and the search, from the selection a scan
// started from.

#include "LogResult.h"
#include "partitions/DrivePartitionTable.h"

namespace dravel::log {

namespace {

// Returns the listing descriptor whose text ends in "||" plus the disk index, e.g. "…||3" for disk
// 3. A descriptor ending in "||13" does not match disk 3, because its last three characters are
// "|13". When no descriptor matches, the record's current descriptor is used instead.
std::string diskDescriptor(const std::vector<std::string>& descriptors, const partitions::SelectionRecord& record) {
  const std::string suffix = "||" + std::to_string(record.diskIndex);
  for (const auto& d : descriptors) {
    if (d.size() >= suffix.size() && d.compare(d.size() - suffix.size(), suffix.size(), suffix) == 0) return d;
  }
  return record.currentDiskDescriptor;
}

// Each row of the disk's drive partition table, named "Disk" plus the index, becomes six text
// cells in this order: drive, part, start, end, cluster 0 and drive end.
std::vector<TableCells> drivePartitionCells(const partitions::DiskTable& table,
                                            const partitions::SelectionRecord& record) {
  std::vector<TableCells> cells;
  const std::string drive = "Disk" + std::to_string(record.diskIndex);
  for (const auto& row : partitions::drivePartitionRows(table, drive, record.diskIndex, record.diskTotalSectors)) {
    cells.push_back({row.drive, std::to_string(row.part), std::to_string(row.startSector),
                     std::to_string(row.endSector), std::to_string(row.cluster0), std::to_string(row.driveEndSector)});
  }
  return cells;
}

}  // namespace

// The identity is always written as Physical with the "PHY" tag, whatever the record's drive kind.
// The sector range comes from the search's input rather than the record; the partition start and
// disk size come from the record.
LogSubject subjectFor(const partitions::SelectionRecord& record, LogMode mode, const basic::BasicSearch& search,
                      const std::vector<std::string>& physicalDescriptors, const partitions::DiskTable& table) {
  LogSubject subject;
  subject.driveKind = record.driveKind;
  subject.diskModel = record.currentDiskModel;
  subject.mode = mode;
  subject.identity.form = DriveIdentity::Form::Physical;
  subject.identity.tag = "PHY";
  subject.identity.diskDescriptor = diskDescriptor(physicalDescriptors, record);
  subject.identity.diskNumber = record.diskIndex;
  subject.diskNumber = record.diskIndex;
  subject.fileSystemName = std::string(fileSystemName(search.input().fileSystem));
  subject.firstSector = search.input().firstSector;
  subject.endSector = search.input().endSector;
  subject.partitionFirstSector = record.firstSector;
  subject.diskTotalSectors = record.diskTotalSectors;
  // Basic subjects leave drivePartitions empty.
  if (mode == LogMode::Deep) subject.drivePartitions = drivePartitionCells(table, record);
  return subject;
}

}  // namespace dravel::log
