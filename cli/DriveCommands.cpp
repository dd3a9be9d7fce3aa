// disks, partitions, info and params: what the drive listing and the
// partition walk see.

#include <cctype>
#include <ostream>

#include "Commands.h"
#include "FindPartitions.h"
#include "common/Text.h"
#include "partitions/FileSystemRecognition.h"
#include "partitions/PartitionParameters.h"
#include "partitions/PartitionWalk.h"
#include "storage/InfoPanels.h"
#include "storage/SectorSource.h"

namespace dravel::cli {

namespace {

// One tab-separated label and value line per row, in the panel's order.
void printRows(std::ostream& out, const std::vector<storage::InfoRow>& rows) {
  for (const auto& row : rows) out << row.label << '\t' << row.value << '\n';
}

}  // namespace

int commandDisks(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& /*err*/) {
  if (!args.empty()) throw UsageError{"disks takes no arguments"};
  // Prints the drive tree as the session built it.
  out << s.tree.render();
  return 0;
}

int commandPartitions(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& /*err*/) {
  if (!args.empty()) throw UsageError{"partitions takes no arguments"};
  // Disks are walked in the listing's order; a disk without a table entry is skipped silently, and
  // partitions print 1-based, so slot 0 prints as 1.
  for (const auto& disk : s.state.disks) {
    const auto* entry = s.table.disk(disk.diskNumber);
    if (entry == nullptr) continue;
    for (int i = 0; i < entry->partitionCount; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      out << disk.diskNumber << '\t' << i + 1 << '\t' << entry->fileSystemNames[slot] << '\t'
          << entry->entries[slot].firstSector << '\t' << entry->entries[slot].endSector << '\n';
    }
  }
  return 0;
}

int commandInfo(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& /*err*/) {
  if (args.empty() || args.size() > 2) throw UsageError{"info takes a disk, a disk and partition, or a drive letter"};
  const std::string& item = args[0];
  // A lone argument that is a letter or a letter with a colon, such as "e" or "E:", names a
  // logical drive; "12" does not, since '1' is not alphabetic.
  if (args.size() == 1 && (item.size() == 1 || item[1] == ':') && std::isalpha(static_cast<unsigned char>(item[0]))) {
    const std::string letterColon = toUpperAscii(item.substr(0, 1)) + ":";
    for (const auto& v : s.state.volumes) {
      if (v.letterColon == letterColon) {
        printRows(out, storage::logicalDrivePanel(v));
        return 0;
      }
    }
    throw Failure{"drive " + letterColon + " is not listed (no such removable drive)"};
  }
  const int disk = parseNumber(item, "disk number");
  if (args.size() == 1) {
    printRows(out, storage::physicalDiskPanel(listedDisk(s, disk)));
    return 0;
  }
  const int partition = parseNumber(args[1], "partition number");
  std::string fsName;
  const auto& entry = partitionOf(s, disk, partition, fsName);
  // The panel takes the 0-based index, so partition 1 is passed as 0.
  printRows(out, storage::partitionPanel(partitions::partitionItemText(partition - 1, fsName), partition - 1, disk,
                                         s.modeName, entry.firstSector, entry.endSector));
  return 0;
}

int commandParams(Session& s, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // Runs before the argument count is checked, because it removes its own flag from args.
  findPartitionsWhenAsked(s, args, err);
  if (args.size() != 2) throw UsageError{"params takes a disk number and a partition number"};
  const int disk = parseNumber(args[0], "disk number");
  const int partition = parseNumber(args[1], "partition number");
  std::string fsName;
  const auto& entry = partitionOf(s, disk, partition, fsName);
  // The normalised name decides both how the parameters are computed and which fields print:
  // "NTFS" gets the NTFS fields, and any other name gets the FAT fields.
  const std::string fs = partitions::normaliseFileSystemName(fsName);
  storage::DeviceSectorSource source(listedDisk(s, disk).devicePath());
  const auto record = partitions::calculatePartitionParameters(source, fs, {entry.firstSector, entry.endSector});
  if (!record) {
    // For example "disk 0 partition 2 (FAT32): " followed by the reason the calculation gave.
    throw Failure{strprintf("disk %d partition %d (%s): ", disk, partition, fs.c_str()) + record.error().reason};
  }
  const auto& r = *record;
  std::vector<std::pair<const char*, std::uint64_t>> fields;
  if (fs == "NTFS") {
    fields = {{"SPC", r.spc},
              {"Cluster0Start", r.cluster0Start},
              {"MFTStart", r.mftStart},
              {"MFTMirrorStart", r.mftMirrorStart},
              {"SectorsPerFileRecord", r.sectorsPerFileRecord},
              {"SectorsPerIndexBlock", r.sectorsPerIndexBlock}};
  } else {
    fields = {{"SPF", r.spf},           {"SPC", r.spc},
              {"RootSec", r.rootSec},   {"RootStartSec", r.rootStartSec},
              {"ReserveSecStart", r.reserveSecStart}, {"Cluster0Start", r.cluster0Start},
              {"firstFAT", r.firstFat}, {"secondFAT", r.secondFat}};
  }
  out << "FileSystem\t" << fs << '\n';
  for (const auto& [name, value] : fields) out << name << '\t' << value << '\n';
  return 0;
}

}  // namespace dravel::cli
