// find-partitions: the search for deleted or missing partitions of a disk.

#include <ostream>

#include "Commands.h"
#include "FindPartitions.h"
#include "common/Text.h"
#include "partitions/PartitionSearch.h"
#include "partitions/PartitionWalk.h"
#include "storage/SectorSource.h"

namespace dravel::cli {

namespace {

// Matches the disk's item text against the children of the physical-drives node; kNoItem when that
// node is missing or no child matches.
storage::TreeItem diskItem(const Session& s, const storage::PhysicalDriveRecord& disk) {
  const auto* physical = s.tree.node(s.tree.physicalDrives());
  if (physical == nullptr) return storage::kNoItem;
  for (const auto child : physical->children) {
    if (s.tree.itemText(child) == disk.itemText) return child;
  }
  return storage::kNoItem;
}

// Notes go to err, so out keeps only the partition lines.
void printNotes(const partitions::PartitionSearchOutcome& outcome, int disk, std::ostream& err) {
  for (const auto& r : outcome.refused) {
    err << "dravel-cli: note: sector " << r.sector << " holds a " << fileSystemName(r.refusal.kind)
        << " boot sector that cannot be a volume (" << ondisk::describe(r.refusal.why) << "); not listed\n";
  }
  if (outcome.tableFull) {
    err << "dravel-cli: note: disk " << disk << " has " << partitions::kNamedPartitions
        << " partitions, the most it can hold; the search ended there\n";
  }
}

}  // namespace

std::vector<int> findPartitionsOn(Session& s, int disk, std::ostream& err) {
  const auto& record = listedDisk(s, disk);
  auto source = storage::OpenDeviceSource::open(record.devicePath());
  if (!source) throw Failure{strprintf("disk %d: ", disk) + std::string(partitions::kDeviceGoneMessage)};
  const partitions::PartitionSearchTarget target{
      *source, record.mediumEndSector(),
      partitions::DiskGeometry{record.cylinders, record.tracksPerCylinder, record.sectorsPerTrack},
      partitions::knownPartitions(s.table, disk)};
  ScanContext context;
  const auto outcome = partitions::searchPartitions(target, context);
  // Only a device that became unavailable is a failure; any other end still records what was
  // found.
  if (outcome.end == ScanEnd::DeviceUnavailable) {
    throw Failure{strprintf("disk %d: ", disk) + std::string(partitions::kDeviceGoneMessage)};
  }
  printNotes(outcome, disk, err);
  const storage::TreeItem item = diskItem(s, record);
  std::vector<int> indices;
  for (const auto& found : outcome.found) {
    const auto index = partitions::recordFound(s.table, disk, found);
    // With no index from recordFound, later finds are dropped too, so the result holds only
    // partitions that were recorded.
    if (!index) break;
    // Without a tree item, a found partition is still recorded in the table but gets no item of
    // its own.
    if (item != storage::kNoItem) {
      const auto name = std::string(fileSystemName(found.kind));
      s.table.setItem(disk, *index, s.tree.addPartition(item, partitions::partitionItemText(*index, name)));
    }
    indices.push_back(*index);
  }
  return indices;
}

void findPartitionsWhenAsked(Session& s, std::vector<std::string>& args, std::ostream& err) {
  if (!takeFlag(args, "--find-partitions")) return;
  // Only args[0] is read; the partition number after it stays for the command.
  if (args.empty() || args[0] == "--volume") throw UsageError{"--find-partitions needs a disk number"};
  (void)findPartitionsOn(s, parseNumber(args[0], "disk number"), err);
}

int commandFindPartitions(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) throw UsageError{"find-partitions takes a disk number"};
  const int disk = parseNumber(args[0], "disk number");
  const auto* entry = s.table.disk(disk);
  // Lines use the same 1-based numbering and columns as the partitions command.
  for (const int index : findPartitionsOn(s, disk, err)) {
    const auto slot = static_cast<std::size_t>(index);
    out << disk << '\t' << index + 1 << '\t' << entry->fileSystemNames[slot] << '\t'
        << entry->entries[slot].firstSector << '\t' << entry->entries[slot].endSector << '\n';
  }
  return 0;
}

}  // namespace dravel::cli
