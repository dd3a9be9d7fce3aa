/*
 * Searches a disk for partitions not yet in its table. Search first takes the volumes that a valid
 * GPT copy lists, then walks the candidate start sectors from PartitionCandidates, judging each
 * sector as a boot sector. SeenVolumes holds the known partitions and every find, so a volume
 * covered there is not taken again. The search ends on a stop request, when the medium goes away,
 * when the table reaches kNamedPartitions, or at the first find in firstOnly mode. Helpers convert
 * between the disk table and the search's known and found partitions.
 */
#include "PartitionSearch.h"

#include <limits>

#include "CheckedGpt.h"
#include "FileSystemRecognition.h"

namespace dravel::partitions {

using namespace dravel::ondisk;

namespace {

FileSystemKind kindOfMark(BootMark mark) {
  switch (mark) {
    case BootMark::Fat32: return FileSystemKind::Fat32;
    case BootMark::Fat16: return FileSystemKind::Fat16;
    case BootMark::Ntfs: return FileSystemKind::Ntfs;
    case BootMark::None:
    case BootMark::GptHeader: break;
  }
  return FileSystemKind::Unknown;
}

// Without cylinders or with zero sectors per cylinder there is no cylinder walk, and progress
// counts MiB.
bool hasCylinders(const DiskGeometry& g) { return g.cylinders != 0 && g.cylinderSectors() != 0; }

// Progress in cylinders of the standard geometry; in MiB without one.
class CylinderProgress {
 public:
  CylinderProgress(ProgressSink& sink, const DiskGeometry& geometry, std::uint64_t mediumSectors)
      : m_sink(sink),
        m_unit(hasCylinders(geometry) ? geometry.cylinderSectors() : kAlignmentSectors),
        m_total(hasCylinders(geometry) ? geometry.cylinders : mediumSectors / kAlignmentSectors) {
    // Example without geometry: a medium of 4,194,304 sectors reports a total of 2048 one-MiB
    // units.
    m_sink.total(m_total, 0, m_total);
  }
  void at(std::uint64_t sector) {
    // Clamped so the position never passes the total. Example: with 16065-sector cylinders, sector
    // 32130 is unit 2.
    const std::uint64_t unit = std::min(sector / m_unit, m_total);
    // Only changes are reported; m_shown starts at the maximum, so the first call always reports.
    if (unit == m_shown) return;
    m_shown = unit;
    m_sink.position(unit, unit);
  }

 private:
  ProgressSink& m_sink;
  std::uint64_t m_unit;
  std::uint64_t m_total;
  std::uint64_t m_shown = std::numeric_limits<std::uint64_t>::max();
};

class Search {
 public:
  Search(const PartitionSearchTarget& target, ScanContext& context, const PartitionSearchOptions& options)
      : m_target(target), m_context(context), m_options(options) {
    // Known partitions are registered before any read, so volumes already in the table are
    // skipped.
    for (const auto& known : target.known) m_seen.addKnown(known);
  }

  PartitionSearchOutcome run() {
    // A table already full ends the search without reading anything.
    if (full()) {
      m_outcome.tableFull = true;
      return std::move(m_outcome);
    }
    // The boundary walk runs only when the GPT pass did not end the search.
    if (fromGpt()) walkBoundaries();
    return std::move(m_outcome);
  }

 private:
  // Known and found partitions together fill the named slots.
  [[nodiscard]] bool full() const { return m_target.known.size() + m_outcome.found.size() >= kNamedPartitions; }
  [[nodiscard]] bool done() const { return m_options.firstOnly && !m_outcome.found.empty(); }

  // The sector, or nullopt when it cannot be read (counted; the search ends
  // when the medium went away).
  std::optional<SectorBuffer> read(std::uint64_t sector) {
    SectorBuffer buffer{};
    const auto status = m_target.source.read(sector, 1, buffer);
    if (status) return buffer;
    // Each failed read is reported to the context. The outcome is marked when the medium is gone,
    // which mustEnd then acts on.
    m_context.unreadable(IoError{sector, 1, status.error});
    if (!m_target.source.present()) m_outcome.end = ScanEnd::DeviceUnavailable;
    return std::nullopt;
  }

  // False when the search must end (stopped, full, the one find made).
  bool take(const FoundPartition& found, std::optional<std::uint64_t> backup) {
    // The find is added to the seen set before onFound runs.
    m_seen.addFound(found.kind, found.firstSector, backup);
    m_outcome.found.push_back(found);
    if (m_options.onFound) m_options.onFound(found);
    if (full()) m_outcome.tableFull = true;
    return !full() && !done();
  }

  [[nodiscard]] bool mustEnd() {
    // A vanished medium takes precedence over a stop request when setting the end reason.
    if (m_outcome.end == ScanEnd::DeviceUnavailable) return true;
    if (!m_context.stopRequested()) return false;
    m_outcome.end = ScanEnd::Stopped;
    return true;
  }

  // The partitions of a GPT that kept a valid copy; false when the search ends here.
  bool fromGpt() {
    const auto gpt = readCheckedGpt(m_target.source, m_target.mediumSectors);
    if (!gpt) return true;
    for (const auto& entry : gpt->entries) {
      // A zero type marks an unused slot; Microsoft reserved entries hold no file system.
      if (entry.type.isZero() || entry.type == gpt_type::microsoftReserved()) continue;
      // An all-ones lastLba is skipped because lastLba + 1 below would wrap.
      if (entry.lastLba < entry.firstLba || entry.lastLba == UINT64_MAX) continue;
      if (entry.firstLba >= m_target.mediumSectors) continue;
      if (mustEnd()) return false;
      const auto sector = read(entry.firstLba);
      if (!sector) continue;
      const FileSystemKind kind = kindOfMark(recogniseBootSector(ByteView(*sector)));
      // Only a recognised FAT or NTFS sector not already covered is taken.
      if (kind == FileSystemKind::Unknown || m_seen.covers(kind, entry.firstLba)) continue;
      std::optional<std::uint64_t> backup;
      // The backup boot sector's position comes from judgeBootSector, when it gives a candidate
      // with an offset.
      if (const auto judged = judgeBootSector(ByteView(*sector))) {
        if (const auto* c = std::get_if<BootCandidate>(&*judged); c != nullptr && c->backupOffset) {
          backup = entry.firstLba + *c->backupOffset;
        }
      }
      // GPT's lastLba is inclusive, so the end sector is one past it.
      if (!take(FoundPartition{kind, entry.firstLba, entry.lastLba + 1, FoundBy::GptTable}, backup)) return false;
    }
    return true;
  }

  void walkBoundaries() {
    const DiskGeometry geometry = standardGeometry(m_target.geometry);
    CylinderProgress progress(m_context.progress(), geometry, m_target.mediumSectors);
    PartitionCandidates candidates(geometry, m_target.mediumSectors);
    while (const auto first = candidates.next()) {
      if (mustEnd()) return;
      progress.at(*first);
      const auto sector = read(*first);
      // Every candidate counts as read and as a finished block, even when its read fails.
      ++m_outcome.candidatesRead;
      m_context.blockDone();
      // An unreadable candidate is skipped; if the medium went away, mustEnd stops the walk at the
      // next candidate.
      if (!sector) continue;
      if (!consider(*first, ByteView(*sector))) return;
    }
  }

  // False when the search must end.
  bool consider(std::uint64_t first, ByteView sector) {
    const auto judged = judgeBootSector(sector);
    // No judgement means the sector is not taken as a boot sector, so the walk goes on.
    if (!judged) return true;
    if (const auto* refused = std::get_if<RefusedCandidate>(&*judged)) {
      // Refusals are kept only up to kMaxRefusedKept; later ones are dropped.
      if (m_outcome.refused.size() < kMaxRefusedKept) m_outcome.refused.push_back({first, *refused});
      return true;
    }
    const auto& c = std::get<BootCandidate>(*judged);
    if (m_seen.covers(c.kind, first)) return true;
    // A volume whose end, first + sectors, would overflow is recorded as LayoutPastVolume.
    if (c.sectors > std::numeric_limits<std::uint64_t>::max() - first) {
      if (m_outcome.refused.size() < kMaxRefusedKept) {
        m_outcome.refused.push_back({first, RefusedCandidate{c.kind, BootRefusal::LayoutPastVolume}});
      }
      return true;
    }
    std::optional<std::uint64_t> backup;
    // The backup position is dropped, not refused, when first + offset would overflow.
    if (c.backupOffset && *c.backupOffset <= std::numeric_limits<std::uint64_t>::max() - first) {
      backup = first + *c.backupOffset;
    }
    return take(FoundPartition{c.kind, first, first + c.sectors, FoundBy::BootSector}, backup);
  }

  const PartitionSearchTarget& m_target;
  ScanContext& m_context;
  const PartitionSearchOptions& m_options;
  SeenVolumes m_seen;
  PartitionSearchOutcome m_outcome;
};

}  // namespace

PartitionSearchOutcome searchPartitions(const PartitionSearchTarget& target, ScanContext& context,
                                        const PartitionSearchOptions& options) {
  return Search(target, context, options).run();
}

std::vector<KnownPartition> knownPartitions(const DiskTable& table, int disk) {
  std::vector<KnownPartition> known;
  const DiskEntry* entry = table.disk(disk);
  // An unknown disk gives no known partitions.
  if (entry == nullptr) return known;
  for (int i = 0; i < entry->partitionCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    const auto kind = parseFileSystemName(entry->fileSystemNames[slot]);
    // Slots whose file-system name does not parse are not known, so the search may find them
    // again.
    if (!kind) continue;
    known.push_back(KnownPartition{*kind, entry->entries[slot].firstSector, entry->entries[slot].endSector});
  }
  return known;
}

std::optional<int> recordFound(DiskTable& table, int disk, const FoundPartition& found) {
  // The result is whatever table.record gives for the new row.
  return table.record(disk, std::string(fileSystemName(found.kind)), found.firstSector, found.endSector);
}

std::optional<FoundPartition> automaticScanTarget(const PartitionSearchTarget& target, PartitionRange range,
                                                  ScanContext& context) {
  const auto params = calculatePartitionParameters(target.source, "NTFS", range);
  // When the range already yields NTFS parameters, nothing is searched.
  if (params) return std::nullopt;
  // The search is in first-only mode with no callback, so it stops at the first find.
  const auto outcome = searchPartitions(target, context, PartitionSearchOptions{true, {}});
  if (outcome.found.empty()) return std::nullopt;
  return outcome.found.front();
}

}  // namespace dravel::partitions
