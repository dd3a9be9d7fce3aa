// Reading the layout back. Every value is read through LogReader, which
// checks it against the bytes that are there; counts are never trusted to
// size anything (rows are added one at a time, each needing its bytes).

#include <algorithm>

#include "LogValues.h"
#include "RecoveryLogFormat.h"

namespace dravel::log {

namespace {

// After the fixed layout, an extension block must open with this tag string and then version 1.
// Anything else there is refused.
constexpr const char* kExtensionTag = "DravelLogExtension";
constexpr std::uint32_t kExtensionVersion = 1;

// Thrown inside the reader only, caught at its edge.
struct Stop {
  LogFailure failure;
};

// Reads the log's sections in their fixed order and turns the first failed value into a thrown
// Stop. m_wide is set only by header() and decides the width of every narrowable field, so the
// header must be read before any section.
class SectionReader {
 public:
  explicit SectionReader(ByteView bytes) : m_in(bytes) {}

  // Damaged is the default kind; only the marker and mode checks name another.
  [[noreturn]] void fail(std::size_t at, std::string what, LogFailure::Kind kind = LogFailure::Kind::Damaged) const {
    throw Stop{{kind, at, std::move(what)}};
  }

  template <typename T>
  T need(std::optional<T> value, std::size_t at, const char* what) const {
    if (!value) fail(at, what);
    return *value;
  }

  // Each reader records the offset before reading, so a failure reports where the failed value
  // began, not where reading stopped.
  std::uint16_t i16(const char* what) { const auto at = m_in.offset(); return need(m_in.i16(), at, what); }
  std::uint32_t i32(const char* what) { const auto at = m_in.offset(); return need(m_in.i32(), at, what); }
  std::uint64_t i64(const char* what) { const auto at = m_in.offset(); return need(m_in.i64(), at, what); }
  std::string string(const char* what) { const auto at = m_in.offset(); return need(m_in.string(), at, what); }
  std::string line(const char* what) { const auto at = m_in.offset(); return need(m_in.line(), at, what); }
  // In narrow logs these fields are 32 bits wide, in wide logs 64 bits; either way they are
  // widened to uint64.
  std::uint64_t narrowable(const char* what) { return m_wide ? i64(what) : i32(what); }

  // A count of rows each at least `minBytes` long: one that the rest of
  // the file cannot hold is a lie.
  std::uint64_t count(const char* what, std::size_t minBytes, bool wide = true) {
    const auto at = m_in.offset();
    const std::uint64_t n = wide ? i64(what) : i32(what);
    if (n > m_in.remaining() / minBytes) fail(at, std::string(what) + " larger than the file");
    return n;
  }

  // Read in this order: drive kind, marker, disk model, mode. Only the two known markers pass; the
  // wide one switches the narrowable fields to 64 bits for the rest of the read.
  LogHeader header() {
    LogHeader h;
    h.driveKind = string("drive kind");
    const auto markerAt = m_in.offset();
    h.marker = string("marker");
    if (h.marker == kWideLogMarker) {
      m_wide = true;
    } else if (h.marker != kLogMarker) {
      fail(markerAt, "marker", LogFailure::Kind::BadMarker);
    }
    h.diskModel = string("disk model");
    const auto modeAt = m_in.offset();
    h.mode = i32("mode");
    if (h.mode != 1 && h.mode != 2) fail(modeAt, "mode", LogFailure::Kind::BadMode);
    return h;
  }

  // An unknown tag gives the Other form, and no further identity fields are read for it.
  DriveIdentity identity() {
    DriveIdentity id;
    id.tag = string("drive identity tag");
    if (id.tag == "PHY") {
      id.form = DriveIdentity::Form::Physical;
      id.diskDescriptor = string("disk descriptor");
      id.diskNumber = i16("disk number");
    } else if (id.tag == "LOG") {
      id.form = DriveIdentity::Form::Logical;
      id.devicePath = string("device path");
      id.totalSectors = i64("drive total sectors");
    } else {
      id.form = DriveIdentity::Form::Other;
    }
    return id;
  }

  // Four of the twelve fields, the root start, reserved start and both FAT starts, change width
  // with the marker; the others have fixed widths.
  LogGeometry geometry() {
    LogGeometry g;
    g.spf = i32("SPF");
    g.spc = i32("SPC");
    g.rootSec = i32("RootSec");
    g.rootStartSec = narrowable("RootStartSec");
    g.reserveSecStart = narrowable("ReserveSecStart");
    g.cluster0Start = i64("Cluster0Start");
    g.firstFat = narrowable("firstFAT");
    g.secondFat = narrowable("secondFAT");
    g.mftStart = i64("MFT start");
    g.mftMirrorStart = i64("MFT mirror start");
    g.sectorsPerFileRecord = i32("sectors per file record");
    g.sectorsPerIndexBlock = i32("sectors per index block");
    return g;
  }

  SearchParameters search() {
    SearchParameters s;
    s.diskNumber = i16("disk number");
    s.reserved = i32("reserved");
    s.fileSystem = string("file system");
    s.modeName = string("search mode name");
    s.firstSector = i64("first sector");
    s.lastSector = i64("last sector");
    s.partitionFirstSector = i64("partition first sector");
    s.diskTotalSectors = i64("total sectors");
    s.partition = geometry();
    s.working = geometry();
    s.workingFileSystem = string("working file system");
    return s;
  }

  template <std::size_t N>
  std::array<std::string, N> cells(const char* what) {
    std::array<std::string, N> row;
    for (auto& cell : row) cell = string(what);
    return row;
  }

  // An item counts as a folder unless its name is empty or "Root_Item" and every numeric field is
  // zero. cluster0Start is read only in Deep logs, so elsewhere it stays 0 and takes no part in
  // the test.
  void record(LogTreeItem& item, bool deep) {
    item.name = string("folder name");
    item.selfId = narrowable("SelfId");
    item.parentId = narrowable("ParentId");
    item.date = i64("Date");
    item.time = i64("Time");
    item.deleted = i32("Deleted");
    if (deep) item.cluster0Start = i64("Cluster0Start");
    item.folder = !(item.name.empty() || item.name == kRootRecordName) || item.selfId != 0 || item.parentId != 0 ||
                  item.date != 0 || item.time != 0 || item.deleted != 0 || item.cluster0Start != 0;
  }

  // The count of leading TABs on the first line becomes the base, and later depths are counted
  // from it. With a base of 1, a line with three TABs gets depth 2; a line with fewer TABs than
  // the base gets depth 0.
  void tree(RecoveryLog& log) {
    const bool deep = log.deep();
    LogTreeItem first;
    first.text = line("first tree line");
    const auto base = static_cast<std::uint32_t>(std::ranges::find_if(first.text, [](char c) { return c != '\t'; }) -
                                                 first.text.begin());
    // A first line of one TAB alone has no record.
    if (first.text != "\t") record(first, deep);
    // The root keeps its record, but its text loses the base TABs and it is never treated as a
    // folder.
    first.text.erase(0, base);
    first.folder = false;
    log.items.push_back(std::move(first));
    while (true) {
      std::string text = line("tree line");
      // The end line is compared before its TABs are stripped, so it must match exactly. A file
      // that ends without it fails at the next line read.
      if (text == kEndOfTreeLine) return;
      // Blank lines between items are skipped and give no item.
      if (text.empty()) continue;
      const auto tabs = static_cast<std::uint32_t>(std::ranges::find_if(text, [](char c) { return c != '\t'; }) -
                                                   text.begin());
      LogTreeItem item;
      item.depth = tabs > base ? tabs - base : 0;
      item.text = text.substr(tabs);
      record(item, deep);
      log.items.push_back(std::move(item));
    }
  }

  // The minimum row sizes are the fixed bytes of each row: 8+8+4 for a volume, 4+8 plus an 8-byte
  // count for extra clusters, 8 for a fragment count, 8+8+4 for an MFT extent, and 8+2+4 for an
  // NTFS row detail.
  LogExtension extension() {
    const auto at = m_in.offset();
    if (string("extension tag") != kExtensionTag) fail(at, "data after the log");
    const auto versionAt = m_in.offset();
    if (i32("extension version") != kExtensionVersion) fail(versionAt, "extension version");
    LogExtension e;
    for (auto n = count("FAT volumes", 20); n > 0; --n) {
      LogExtension::FatVolume v;
      v.firstSector = i64("volume first sector");
      v.endSector = i64("volume end sector");
      const auto flags = i32("volume flags");
      // Bit 0 of the flags marks FAT32 and bit 1 a geometry taken from a boot sector; any other
      // bits are ignored.
      v.fat32 = (flags & 1u) != 0;
      v.fromBootSector = (flags & 2u) != 0;
      e.fatVolumes.push_back(v);
    }
    for (auto n = count("folder volumes", 4); n > 0; --n) e.folderVolumes.push_back(i32("folder volume"));
    for (auto n = count("folder order", 8); n > 0; --n) e.folderOrder.push_back(i64("folder order"));
    for (auto n = count("extra clusters", 20); n > 0; --n) {
      LogExtension::ExtraClusters x;
      x.volume = i32("extra clusters volume");
      x.folderId = i64("extra clusters folder");
      for (auto k = count("clusters", 4); k > 0; --k) x.clusters.push_back(i32("cluster"));
      e.extraClusters.push_back(std::move(x));
    }
    for (auto n = count("orphan fragment volumes", 8); n > 0; --n) {
      std::vector<std::uint64_t> sectors;
      for (auto k = count("orphan fragment sectors", 8); k > 0; --k) sectors.push_back(i64("orphan fragment sector"));
      e.orphanFragments.push_back(std::move(sectors));
    }
    e.ntfsEndSector = i64("NTFS end sector");
    e.ntfsInferred = i32("NTFS geometry source") != 0;
    for (auto n = count("MFT extents", 20); n > 0; --n) {
      LogExtension::MftExtent x;
      x.firstSector = i64("MFT extent first sector");
      x.sectors = i64("MFT extent sectors");
      x.readable = i32("MFT extent readable") != 0;
      e.mft.push_back(x);
    }
    for (auto n = count("NTFS row details", 14); n > 0; --n) {
      LogExtension::NtfsRow r;
      r.recordNumber = i64("NTFS record number");
      r.parentSequence = i16("NTFS parent sequence");
      r.inUse = i32("NTFS in use") != 0;
      e.ntfsRows.push_back(r);
    }
    return e;
  }

  // identityRead is set as soon as the header and identity are whole, so a caller can still check
  // the drive of a log that fails further on.
  void body(LogRead& read) {
    RecoveryLog& log = read.log;
    log.header = header();
    log.identity = identity();
    read.identityRead = true;
    log.search = search();
    // The file-system table exists only in Deep logs whose search is not NTFS, as
    // hasFileSystemTable decides.
    if (log.hasFileSystemTable()) {
      // A row is twelve strings of at least four bytes each.
      for (auto n = count("file systems", 12 * 4); n > 0; --n) log.fileSystems.push_back(cells<12>("file-system cell"));
    }
    log.folderCount = i64("folder count");
    tree(log);
    if (log.hasNtfsRows()) {
      for (auto n = count("NTFS rows", 6 * 4); n > 0; --n) log.ntfsRows.push_back(cells<6>("NTFS cell"));
      log.ntfsReserved = i32("NTFS reserved");
      if (log.deep()) {
        // Unlike the other counts, the drive partition count is 32 bits wide.
        for (auto n = count("drive partitions", 6 * 4, false); n > 0; --n) {
          log.drivePartitions.push_back(cells<6>("drive partition cell"));
        }
      }
    }
    // Bytes left after the fixed layout must be one extension block, and nothing may follow that
    // block.
    if (!m_in.atEnd()) log.extension = extension();
    if (!m_in.atEnd()) fail(m_in.offset(), "data after the log");
  }

  LogReader m_in;
  bool m_wide = false;
};

}  // namespace

// On failure the returned log keeps every section read before the Stop, and failure says where and
// why reading stopped.
LogRead readRecoveryLog(ByteView bytes) {
  LogRead read;
  SectionReader reader(bytes);
  try {
    reader.body(read);
  } catch (const Stop& stop) {
    read.failure = stop.failure;
  }
  return read;
}

// Only the header is parsed; bytes after it are not examined, so a log damaged further on still
// yields its header.
Expected<LogHeader, LogFailure> readLogHeader(ByteView bytes) {
  SectionReader reader(bytes);
  try {
    return reader.header();
  } catch (const Stop& stop) {
    return Unexpected{stop.failure};
  }
}

}  // namespace dravel::log
