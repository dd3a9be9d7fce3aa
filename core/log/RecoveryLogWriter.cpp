// Writing the layout, section by section, in file order.

#include <limits>

#include "LogValues.h"
#include "RecoveryLogFormat.h"

namespace dravel::log {

namespace {

// The largest value a 32-bit field holds; any geometry sector or folder id above it makes the
// whole log use the wide layout.
constexpr std::uint64_t kNarrowMax = std::numeric_limits<std::uint32_t>::max();
constexpr const char* kExtensionTag = "DravelLogExtension";
constexpr std::uint32_t kExtensionVersion = 1;

// True only when the four geometry fields that go through SectionWriter::narrowable fit in 32
// bits. The other geometry fields are written at a fixed width.
bool geometryFits(const LogGeometry& g) {
  return g.rootStartSec <= kNarrowMax && g.reserveSecStart <= kNarrowMax && g.firstFat <= kNarrowMax &&
         g.secondFat <= kNarrowMax;
}

// Writes the composite sections. The width flag is set once for the whole log, so every narrowable
// field in one log has the same size, matching the marker written after the drive kind.
class SectionWriter {
 public:
  SectionWriter(LogWriter& out, bool wide) : m_out(out), m_wide(wide) {}

  // A field the narrow layout keeps in 32 bits.
  void narrowable(std::uint64_t value) {
    if (m_wide) {
      m_out.i64(value);
    } else {
      // This cast loses no bits, because needsWideFields chose the narrow layout only after
      // checking every value that reaches here. Non-folder items pass 0.
      m_out.i32(static_cast<std::uint32_t>(value));
    }
  }

  void geometry(const LogGeometry& g) {
    m_out.i32(g.spf);
    m_out.i32(g.spc);
    m_out.i32(g.rootSec);
    narrowable(g.rootStartSec);
    narrowable(g.reserveSecStart);
    m_out.i64(g.cluster0Start);
    narrowable(g.firstFat);
    narrowable(g.secondFat);
    m_out.i64(g.mftStart);
    m_out.i64(g.mftMirrorStart);
    m_out.i32(g.sectorsPerFileRecord);
    m_out.i32(g.sectorsPerIndexBlock);
  }

  void identity(const DriveIdentity& id) {
    m_out.string(id.tag);
    // The form decides which fields follow the tag. The Other form writes the tag alone, so this
    // section's length varies by form.
    switch (id.form) {
      case DriveIdentity::Form::Physical:
        m_out.string(id.diskDescriptor);
        m_out.i16(id.diskNumber);
        break;
      case DriveIdentity::Form::Logical:
        m_out.string(id.devicePath);
        m_out.i64(id.totalSectors);
        break;
      case DriveIdentity::Form::Other: break;
    }
  }

  void search(const SearchParameters& s) {
    m_out.i16(s.diskNumber);
    m_out.i32(s.reserved);
    m_out.string(s.fileSystem);
    m_out.string(s.modeName);
    m_out.i64(s.firstSector);
    m_out.i64(s.lastSector);
    m_out.i64(s.partitionFirstSector);
    m_out.i64(s.diskTotalSectors);
    geometry(s.partition);
    geometry(s.working);
    m_out.string(s.workingFileSystem);
  }

  // A line's text may not hold what ends a line or sets a depth, nor be
  // taken for the end of the tree; the record keeps the real name.
  void itemLine(const LogTreeItem& item) {
    // The item's depth becomes leading tabs. For example, depth 2 with text "a\tb" gives the line
    // "\t\ta_b".
    std::string text(item.depth, '\t');
    std::string shown = item.text;
    for (char& c : shown) {
      if (c == '\t' || c == '\r' || c == '\n') c = '_';
    }
    // A line equal to the end-of-tree line would end the tree early, so its last character is
    // changed. The record keeps the real name.
    if (shown == kEndOfTreeLine) shown.back() = '_';
    m_out.line(text + shown);
  }

  void itemRecord(const LogTreeItem& item, bool deep) {
    // Non-folder items write an empty name and zeros, so every record has the same fields. The
    // exception is a depth-0 item whose text is "Root", which is given kRootRecordName.
    m_out.string(item.folder ? item.name : (item.depth == 0 && item.text == "Root" ? kRootRecordName : ""));
    narrowable(item.folder ? item.selfId : 0);
    narrowable(item.folder ? item.parentId : 0);
    m_out.i64(item.folder ? item.date : 0);
    m_out.i64(item.folder ? item.time : 0);
    m_out.i32(item.folder ? item.deleted : 0);
    // Deep logs carry one more 64-bit field in every item record.
    if (deep) m_out.i64(item.folder ? item.cluster0Start : 0);
  }

  template <std::size_t N>
  void cells(const std::array<std::string, N>& row) {
    for (const auto& cell : row) m_out.string(cell);
  }

 private:
  LogWriter& m_out;
  bool m_wide;
};

// Writes a tagged, versioned trailer. Each list is written as its count (64-bit) followed by its
// entries.
void writeExtension(LogWriter& out, const LogExtension& e) {
  out.string(kExtensionTag);
  out.i32(kExtensionVersion);
  out.i64(e.fatVolumes.size());
  for (const auto& v : e.fatVolumes) {
    out.i64(v.firstSector);
    out.i64(v.endSector);
    // The flags use bit 0 for FAT32 and bit 1 for a volume found from a boot sector. For example,
    // both set gives 3.
    out.i32((v.fat32 ? 1u : 0u) | (v.fromBootSector ? 2u : 0u));
  }
  out.i64(e.folderVolumes.size());
  for (const auto v : e.folderVolumes) out.i32(v);
  out.i64(e.folderOrder.size());
  for (const auto v : e.folderOrder) out.i64(v);
  out.i64(e.extraClusters.size());
  for (const auto& x : e.extraClusters) {
    out.i32(x.volume);
    out.i64(x.folderId);
    out.i64(x.clusters.size());
    for (const auto c : x.clusters) out.i32(c);
  }
  out.i64(e.orphanFragments.size());
  for (const auto& sectors : e.orphanFragments) {
    out.i64(sectors.size());
    for (const auto s : sectors) out.i64(s);
  }
  out.i64(e.ntfsEndSector);
  out.i32(e.ntfsInferred ? 1 : 0);
  out.i64(e.mft.size());
  for (const auto& x : e.mft) {
    out.i64(x.firstSector);
    out.i64(x.sectors);
    out.i32(x.readable ? 1 : 0);
  }
  out.i64(e.ntfsRows.size());
  for (const auto& r : e.ntfsRows) {
    out.i64(r.recordNumber);
    out.i16(r.parentSequence);
    out.i32(r.inUse ? 1 : 0);
  }
}

}  // namespace

// Only folders are checked, because non-folder items write 0 for both ids.
bool needsWideFields(const RecoveryLog& log) {
  if (!geometryFits(log.search.partition) || !geometryFits(log.search.working)) return true;
  for (const auto& item : log.items) {
    if (item.folder && (item.selfId > kNarrowMax || item.parentId > kNarrowMax)) return true;
  }
  return false;
}

std::string writeRecoveryLog(const RecoveryLog& log) {
  // The width must be known before any byte is written, because the marker that announces it comes
  // second.
  const bool wide = needsWideFields(log);
  LogWriter out;
  SectionWriter section(out, wide);
  out.string(log.header.driveKind);
  out.string(wide ? kWideLogMarker : kLogMarker);
  out.string(log.header.diskModel);
  out.i32(log.header.mode);
  section.identity(log.identity);
  section.search(log.search);
  // When the test fails, neither the count nor any rows are written.
  if (log.hasFileSystemTable()) {
    out.i64(log.fileSystems.size());
    for (const auto& row : log.fileSystems) section.cells(row);
  }
  // This writes folderCount, not the number of items written after it.
  out.i64(log.folderCount);
  for (const auto& item : log.items) {
    // Each item is written as a text line followed by its binary record, in item order.
    section.itemLine(item);
    section.itemRecord(item, log.deep());
  }
  out.line(kEndOfTreeLine);
  if (log.hasNtfsRows()) {
    out.i64(log.ntfsRows.size());
    for (const auto& row : log.ntfsRows) section.cells(row);
    out.i32(log.ntfsReserved);
    if (log.deep()) {
      // This count is 32-bit, unlike the 64-bit counts elsewhere.
      out.i32(static_cast<std::uint32_t>(log.drivePartitions.size()));
      for (const auto& row : log.drivePartitions) section.cells(row);
    }
  }
  // The extension always comes last, and only when present.
  if (log.extension) writeExtension(out, *log.extension);
  return out.take();
}

}  // namespace dravel::log
