#include "NtfsSearch.h"

#include "ntfs/NtfsContent.h"
#include "ondisk/DataRuns.h"
#include "partitions/PartitionParameters.h"
#include "signature/FileTypes.h"

namespace dravel::basic {

using results::NodeId;

std::unique_ptr<BasicSearch> makeNtfsSearch(const ScanInput& input, SourceFactory sources) {
  return std::make_unique<NtfsSearch>(input, std::move(sources));
}

namespace {

// The MFT's extents from its record 0: the MFT's own copy, or the mirror's
// when the MFT's is gone.
ondisk::MftLayout readMftExtents(storage::SectorSource& source, const partitions::PartitionRecord& partition,
                                 std::uint64_t endSector) {
  const std::uint64_t start = partition.mftStart != 0 ? partition.mftStart : partition.mftMirrorStart;
  if (start == 0) return {};
  auto record = ntfs::readRecordAt(source, start);
  if (!record || !ntfs::prepareRecord(*record)) return {};
  for (const auto& attr : ondisk::recordAttributes(ByteView(*record))) {
    if (attr.type != ondisk::kAttrData || !attr.nonResident || attr.nameLength != 0) continue;
    const ondisk::VolumeBounds volume{partition.cluster0Start, partition.spc, endSector};
    return ondisk::MftLayout(ondisk::mftExtents(ondisk::attributeDataRuns(attr.whole), volume));
  }
  return {};
}

}  // namespace

Expected<NtfsGeometry, GeometryFailure> findNtfsGeometry(storage::SectorSource& source, storage::SectorRange range) {
  auto params = partitions::calculatePartitionParameters(source, "NTFS", {range.first, range.end});
  if (!params) {
    const ScanEnd end = source.present() ? ScanEnd::NoGeometry : ScanEnd::DeviceUnavailable;
    return Unexpected{GeometryFailure{end, params.error().reason}};
  }
  return NtfsGeometry{*params, readMftExtents(source, *params, range.end), range.end};
}

void NtfsSearch::begin(NtfsGeometry geometry) {
  m_tree.clear();
  m_files.clear();
  m_folders.clear();
  m_geometry = std::move(geometry);
  m_orphanNode.reset();
  m_lastInserted.reset();
  m_folderRecords.clear();
  m_root = m_tree.ensureRoot();
}

void NtfsSearch::restore(NtfsGeometry geometry, results::ResultTree tree, results::NtfsFileTable files) {
  begin(std::move(geometry));
  m_tree = std::move(tree);
  m_files = std::move(files);
  m_root = m_tree.ensureRoot();
  if (const auto* orphan = m_tree.findFolder({0, results::kOrphanFolderId}, results::kNtfsRootId)) {
    m_orphanNode = orphan->treeItem;
  }
}

ScanOutcome NtfsSearch::scanAndBuild(ScanContext& context, ScanProgress& progress) {
  begin({});
  const auto source = openSource();
  if (!source) return ScanOutcome::endedWith(ScanEnd::DeviceUnavailable);
  auto geometry = findNtfsGeometry(*source, {input().firstSector, input().endSector});
  if (!geometry) return ScanOutcome::endedWith(geometry.error().end, geometry.error().why);
  begin(std::move(*geometry));
  progress.stage(ScanStage::Scanning);
  ScanOutcome outcome;
  outcome.end = recordPass(*source, context, progress);
  attachFolders(progress);
  return outcome;
}

void NtfsSearch::attachFolders(ScanProgress& progress) {
  progress.stage(ScanStage::SearchingLost);
  // A waiting folder whose parent's record is now another folder's, or a
  // file's, has lost its parent.
  for (auto& row : m_folders.rows()) {
    if (m_folderRecords.contains(row.parent) && !parentFits(row.parent, row.parentSequence)) {
      row.parent = results::kOrphanFolderId;
    }
  }
  m_folders.sortBySelf();
  m_folders.markOrphans(results::kNtfsRootId, m_tree);
  // Before the sort by parent, so that the binary searches below still hold.
  for (auto& row : m_folders.rows()) {
    const bool orphanRow = row.self == results::kOrphanFolderId && row.parent != results::kOrphanFolderId;
    if (orphanRow) row.parent = results::kNtfsRootId;
  }
  m_folders.sortByParent();

  progress.stage(ScanStage::Storing);
  m_folders.attachChildren(results::kNtfsRootId, m_root, m_tree);
  m_folders.attachAll(m_tree);
  // Rows are only ever deferred after the orphan folder went in.
  if (m_orphanNode) m_folders.placeOrphans(m_tree, *m_orphanNode);
  placeOrphanFiles();
  m_tree.setText(m_root, results::kRootName);
  m_tree.setImage(m_root, results::kRootImage);
  m_tree.sortChildren(m_root);
}

// Files whose folder is not in the tree (never found, or its record now
// another's) are listed in the orphan folder, as are their deleted kin in
// every recovery tool: they are real files with names and contents.
void NtfsSearch::placeOrphanFiles() {
  bool any = false;
  m_files.reparent([this, &any](const results::NtfsFileRow& row) -> std::optional<std::uint64_t> {
    if (row.parent == results::kOrphanFolderId) return std::nullopt;
    const bool shown = row.parent == results::kNtfsRootId || m_tree.findFolder({0, row.parent}, results::kNtfsRootId);
    if (shown && parentFits(row.parent, row.parentSequence)) return std::nullopt;
    any = true;
    return results::kOrphanFolderId;
  });
  if (any) ensureOrphanFolder();
}

ntfs::NtfsVolumeBounds NtfsSearch::volumeBounds() const {
  return {m_geometry.record.cluster0Start, m_geometry.record.spc, m_geometry.endSector};
}

results::Timestamp NtfsSearch::folderTime(const results::FolderRecord& record) const {
  return results::fromFileTime(record.date);
}

namespace {

results::ContentRow fileRow(const results::NtfsFileRow& file) {
  results::ContentRow row;
  row.name = file.name;
  row.type = signature::fileTypeDescription(signature::extensionOf(file.name), file.name);
  row.size = file.size.value_or(0);
  row.when = results::fromFileTime(file.creationTime);
  if (file.modificationTime) row.modified = results::modifiedFromFileTime(*file.modificationTime);
  row.deleted = !file.inUse;
  row.id = file.recordNumber;
  row.parent = file.parent;
  row.locator = results::NtfsFileLocator{0, file.recordNumber, file.sector};
  return row;
}

}  // namespace

void NtfsSearch::listFiles(NodeId node, std::stop_token populationStop, ListingSink& sink) {
  const auto* folder = m_tree.recordOf(node);
  const std::uint64_t id = folder != nullptr ? folder->selfId : results::kNtfsRootId;
  storage::SourceLease source;
  bool opened = false;
  // Completing a row never adds one, so the index list stays valid.
  for (const std::size_t index : m_files.rowsOf(id)) {
    if (populationStop.stop_requested()) return;
    auto& file = m_files.row(index);
    if (file.name.empty() || !file.size) {
      if (!opened) {
        source = openSource();
        opened = true;
      }
      if (!completeRow(file, source.get())) continue;
    }
    sink.row(fileRow(file));
  }
}

bool NtfsSearch::completeRow(results::NtfsFileRow& row, storage::SectorSource* source) {
  if (source == nullptr) return false;
  // Through the extents when they agree with the row, so that a record split
  // between two extents is read whole; a row they do not know (a loaded log)
  // is read at its sector.
  const auto& mft = m_geometry.mft;
  auto record = mft.recordSector(row.recordNumber) == row.sector ? ntfs::readRecordByIndex(*source, mft, row.recordNumber)
                                                                 : ntfs::readRecordAt(*source, row.sector);
  if (!record) return false;
  (void)ondisk::restoreUpdateSequence(*record);
  const auto attributes = ondisk::recordAttributes(ByteView(*record));
  const ntfs::RecordContext context{attributes, row.recordNumber, *source, mft, volumeBounds()};
  if (row.name.empty()) {
    if (const auto name = ntfs::findRecordName(context)) {
      row.name = name->name;
      row.creationTime = name->creationTime;
    }
  }
  row.size = ntfs::findDataSize(context);
  row.modificationTime = ntfs::findModificationTime(context);
  return true;
}

results::WriteResult NtfsSearch::writeFile(const results::ContentRow& row, results::ContentOutput& out,
                                           const results::WriteControl& control) {
  const auto* file = std::get_if<results::NtfsFileLocator>(&row.locator);
  const auto& partition = m_geometry.record;
  if (row.folder || file == nullptr || partition.spc == 0) return {results::WriteStatus::NoContent};
  // One reader for the whole file: its records and its clusters.
  const auto source = openSource();
  if (!source) return {results::WriteStatus::NoContent};
  return ntfs::writeNtfsFile(*source, m_geometry.mft, volumeBounds(), *file, row.size, out, control);
}

}  // namespace dravel::basic
