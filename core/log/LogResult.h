#pragma once
// A recovery log made from a finished Basic or Deep Search result, and a
// result made from a loaded log: the same engines, given the volumes, the
// tree and the file rows the log keeps instead of scanning, so that
// listings, expansions and saving read the medium exactly as after the
// scan.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RecoveryLog.h"
#include "basic/BasicSearch.h"
#include "common/Expected.h"
#include "partitions/DiskTable.h"
#include "partitions/PartitionRecord.h"

namespace dravel::log {

// What the log says of the drive and the search beyond the result itself.
struct LogSubject {
  std::string driveKind;     // the kind text of the drive chosen in the drive tree
  std::string diskModel;     // the model of the disk last shown, may be empty
  LogMode mode = LogMode::Basic;
  DriveIdentity identity;
  std::uint16_t diskNumber = 0;
  std::string fileSystemName;  // chosen for the search: "FAT16", "FAT32" or "NTFS"
  std::uint64_t firstSector = 0;
  std::uint64_t endSector = 0;  // one past the range's last sector
  std::uint64_t partitionFirstSector = 0;
  std::uint64_t diskTotalSectors = 0;
  std::vector<TableCells> drivePartitions;  // Deep: the drive partition table's rows
};

// What a log says of a scan of `record`'s drive: the disk it was read
// from (a volume is scanned over its area on its disk, so the disk is what
// a load must find again), named as `physicalDescriptors` (the listing's)
// name it; a Deep log also keeps the disk's partitions from `table`.
[[nodiscard]] LogSubject subjectFor(const partitions::SelectionRecord& record, LogMode mode,
                                    const basic::BasicSearch& search,
                                    const std::vector<std::string>& physicalDescriptors,
                                    const partitions::DiskTable& table);

// The log of `search`'s result, after its scan ended, while no listing
// runs (the file rows a listing completes are read without its lock).
[[nodiscard]] RecoveryLog captureLog(const LogSubject& subject, basic::BasicSearch& search);

// Rebuilds the result tree from the items alone: each item goes under the
// folder its depth names, counted from the item inserted before it.
[[nodiscard]] results::ResultTree rebuildTree(const RecoveryLog& log);

// A result over `devicePath` from a log read whole. Empty when the log's
// file system is not one a search reads.
[[nodiscard]] std::unique_ptr<basic::BasicSearch> restoreSearch(const RecoveryLog& log, const std::string& devicePath,
                                                                 basic::SourceFactory sources = {},
                                                                 std::uint16_t oemCodePage = kDefaultOemCodePage);

}  // namespace dravel::log
