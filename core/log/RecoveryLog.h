#pragma once
// A recovery log as typed records: the drive a Basic or Deep Search result
// was read from, its search parameters and geometry, its folder tree in
// pre-order, the file systems a Deep Search found and the NTFS rows. The
// layout in the file is fixed by the logs this program has always written;
// RecoveryLogFormat reads and writes it, nothing else knows it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravel::log {

inline constexpr const char* kLogMarker = "KestavineWIN7SR2013";
// The marker of a log whose sector and id fields hold values above 2^32 - 1
// and are therefore written 64 bits wide: readers that know only the narrow
// layout refuse it at the marker instead of reading the fields wrongly.
inline constexpr const char* kWideLogMarker = "KestavineWIN7SR2013-64";
// What ends the folder tree: the marker and characters no folder name holds.
inline constexpr const char* kEndOfTreeLine = "KestavineWIN7SR2013/:*?\"<>|";
inline constexpr const char* kRootRecordName = "Root_Item";

enum class LogMode : std::uint32_t { Basic = 1, Deep = 2 };

struct LogHeader {
  std::string driveKind;  // "Logical", "Recognised", "Hard Disk", ...
  std::string marker = kLogMarker;
  std::string diskModel;  // informational
  std::uint32_t mode = 1;  // LogMode; anything else is refused when read
};

// Which drive the result was read from.
struct DriveIdentity {
  enum class Form { Physical, Logical, Other };
  Form form = Form::Physical;
  std::string tag = "PHY";  // Other: whatever tag the log holds (no drive check then)
  // PHY: "model||size text||total sectors||disk number"; the disk number.
  std::string diskDescriptor;
  std::uint16_t diskNumber = 0;
  // LOG: the volume's device path ("\\.\E:") and its total sectors.
  std::string devicePath;
  std::uint64_t totalSectors = 0;
};

// The twelve values of a file system's geometry, in the order the log
// keeps them.
struct LogGeometry {
  std::uint32_t spf = 0;
  std::uint32_t spc = 0;
  std::uint32_t rootSec = 0;
  std::uint64_t rootStartSec = 0;     // narrow logs: int32
  std::uint64_t reserveSecStart = 0;  // narrow logs: int32
  std::uint64_t cluster0Start = 0;
  std::uint64_t firstFat = 0;   // narrow logs: int32
  std::uint64_t secondFat = 0;  // narrow logs: int32
  std::uint64_t mftStart = 0;
  std::uint64_t mftMirrorStart = 0;
  std::uint32_t sectorsPerFileRecord = 0;
  std::uint32_t sectorsPerIndexBlock = 0;
  friend bool operator==(const LogGeometry&, const LogGeometry&) = default;
};

struct SearchParameters {
  std::uint16_t diskNumber = 0;
  std::uint32_t reserved = 0;
  std::string fileSystem;  // "FAT16", "FAT32" or "NTFS"
  std::string modeName;    // "Basic Search" or "Deep Search"
  std::uint64_t firstSector = 0;
  std::uint64_t lastSector = 0;  // as the selection holds it: one past the range's last sector
  std::uint64_t partitionFirstSector = 0;
  std::uint64_t diskTotalSectors = 0;
  LogGeometry partition;
  LogGeometry working;
  std::string workingFileSystem;
};

// One item of the result tree, in pre-order: its depth (ancestors), the
// text its line shows, and its record. Root and items without a folder
// record have `folder` unset.
struct LogTreeItem {
  std::uint32_t depth = 0;
  std::string text;
  bool folder = true;
  std::string name;
  std::uint64_t selfId = 0;    // narrow logs: int32
  std::uint64_t parentId = 0;  // narrow logs: int32
  std::uint64_t date = 0;
  std::uint64_t time = 0;
  std::uint32_t deleted = 0;
  std::uint64_t cluster0Start = 0;  // Deep logs only
};

using FileSystemCells = std::array<std::string, 12>;
using TableCells = std::array<std::string, 6>;

// What the fixed layout cannot hold and our results need to list and save
// exactly as after the scan. Kept after the layout, where readers that do
// not know it stop reading.
struct LogExtension {
  struct FatVolume {
    std::uint64_t firstSector = 0;
    std::uint64_t endSector = 0;
    bool fat32 = false;
    bool fromBootSector = false;  // Deep: the geometry came from a boot sector found in the range
  };
  struct ExtraClusters {
    std::uint32_t volume = 0;
    std::uint64_t folderId = 0;
    std::vector<std::uint32_t> clusters;
  };
  struct MftExtent {
    std::uint64_t firstSector = 0;
    std::uint64_t sectors = 0;
    bool readable = true;
  };
  struct NtfsRow {
    std::uint64_t recordNumber = 0;
    std::uint16_t parentSequence = 0;
    bool inUse = true;
  };
  std::vector<FatVolume> fatVolumes;                    // by volume index
  std::vector<std::uint32_t> folderVolumes;             // per tree item, in pre-order
  // Per tree item, in pre-order: its place in the order folders were
  // inserted (the order listings show subfolders in); Root's is ignored.
  std::vector<std::uint64_t> folderOrder;
  std::vector<ExtraClusters> extraClusters;
  std::vector<std::vector<std::uint64_t>> orphanFragments;  // sectors, per volume
  std::uint64_t ntfsEndSector = 0;
  bool ntfsInferred = false;  // Deep: the geometry was inferred from the records, not assumed
  std::vector<MftExtent> mft;
  std::vector<NtfsRow> ntfsRows;  // one per NTFS row, same order
};

struct RecoveryLog {
  LogHeader header;
  DriveIdentity identity;
  SearchParameters search;
  std::vector<FileSystemCells> fileSystems;  // Deep logs whose search is not NTFS
  std::uint64_t folderCount = 0;
  std::vector<LogTreeItem> items;            // Root first
  std::vector<TableCells> ntfsRows;          // when the working file system is NTFS
  std::uint32_t ntfsReserved = 0;
  std::vector<TableCells> drivePartitions;   // Deep NTFS logs
  std::optional<LogExtension> extension;

  [[nodiscard]] bool deep() const { return header.mode == static_cast<std::uint32_t>(LogMode::Deep); }
  [[nodiscard]] bool hasFileSystemTable() const { return deep() && search.fileSystem != "NTFS"; }
  [[nodiscard]] bool hasNtfsRows() const { return search.workingFileSystem == "NTFS"; }
};

}  // namespace dravel::log
