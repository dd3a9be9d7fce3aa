// The MFT record pass of the NTFS Basic Search.

#include <algorithm>
#include <limits>

#include "NtfsSearch.h"

namespace dravel::basic {

using results::NodeId;

ScanEnd NtfsSearch::recordPass(storage::SectorSource& source, ScanContext& context, ScanProgress& progress) {
  const auto& mft = m_geometry.mft;
  const std::uint64_t totalSectors = mft.totalSectors();
  const std::uint64_t records = mft.recordCount();
  progress.total(totalSectors, 0, totalSectors);
  std::uint64_t recordsRead = 0;
  // `index` counts record positions across the extents, read or not.
  for (std::uint64_t index = 0; index < records;) {
    if (context.stopRequested()) return ScanEnd::Stopped;
    const auto at = *mft.locate(index * 2);
    const auto& extent = mft.extents()[at.extent];
    if (!extent.readable) {
      // Nothing there to read: skip to the first record that begins past it.
      index = (mft.extentStart(at.extent + 1) + 1) / 2;
      progress.position(std::min(index * 2, totalSectors), recordsRead);
      continue;
    }
    const std::uint64_t sector = extent.firstSector + at.offset;
    auto record = ntfs::readRecordByIndex(source, mft, index);
    if (!record && !source.present()) return ScanEnd::DeviceUnavailable;
    if (record && ntfs::prepareRecord(*record)) {
      takeRecord(index, sector, *record, source);
    }
    ++index;
    ++recordsRead;
    progress.position(index * 2, recordsRead);
    // Folders in the tree (Root and the orphan folder not counted) and those waiting for their parent.
    progress.found(m_tree.nodeCount() - (m_orphanNode ? 2 : 1) + m_folders.rowCount(), m_files.size());
    context.blockDone();
  }
  return ScanEnd::Completed;
}

void NtfsSearch::takeRecord(std::uint64_t index, std::uint64_t sector, ntfs::MftRecordBuffer& record,
                            storage::SectorSource& source) {
  const ByteView view(record);
  // An extension record holds part of another file's attributes; that
  // file's own record stands for it (and finds its names through it).
  if (ondisk::referenceRecord(view.u64le(ondisk::kBaseRecordOffset).value_or(0)) != 0) return;
  const std::uint16_t flags = view.u16le(ondisk::kRecordFlagsOffset).value_or(0);
  const auto attributes = ondisk::recordAttributes(view);
  const auto name = ntfs::findRecordName(ntfs::RecordContext{attributes, index, source, m_geometry.mft});
  if (!name) return;
  const bool inUse = (flags & ondisk::kRecordInUse) != 0;
  if (flags == ondisk::kRecordDirectory || flags == (ondisk::kRecordDirectory | ondisk::kRecordInUse)) {
    takeFolder(index, sector, *name, inUse);
    return;
  }
  results::NtfsFileRow row;
  row.parent = name->parent;
  row.sector = sector;
  row.recordNumber = index;
  row.name = name->name;
  row.creationTime = name->creationTime;
  row.inUse = inUse;
  m_files.add(std::move(row));
}

void NtfsSearch::takeFolder(std::uint64_t index, std::uint64_t sector, const ondisk::FileName& name, bool inUse) {
  if (name.name == ".") return;  // the root itself
  if (!m_orphanNode) {
    results::FolderInsert orphan;
    orphan.parent = m_root;
    orphan.name = results::kOrphanFolderName;
    orphan.selfId = results::kOrphanFolderId;
    orphan.time = results::currentFatTimeWord();
    orphan.parentId = results::kNtfsRootId;
    m_orphanNode = m_tree.insertFolder(orphan);
    m_lastInserted = m_orphanNode;
  }
  const std::uint64_t self = index;
  if (const auto parent = parentNode(name.parent)) {
    results::FolderInsert folder;
    folder.parent = *parent;
    folder.name = name.name;
    folder.selfId = self;
    folder.date = name.creationTime;
    folder.parentId = name.parent;
    folder.deleted = !inUse;
    m_lastInserted = m_tree.insertFolder(folder);
    return;
  }
  results::FolderRow row;
  row.name = name.name;
  row.sector = sector;
  row.self = self;
  row.parent = name.parent;
  row.date = name.creationTime;
  row.deleted = !inUse;
  m_folders.add(std::move(row));
}

std::optional<NodeId> NtfsSearch::parentNode(std::uint64_t parent) const {
  if (parent == results::kNtfsRootId) return m_root;
  // Folders mostly follow their parent in the MFT: the last one first.
  if (m_lastInserted) {
    const auto* last = m_tree.recordOf(*m_lastInserted);
    if (last != nullptr && last->selfId == parent) return *m_lastInserted;
  }
  if (const auto* record = m_tree.findFolder({0, parent}, results::kNtfsRootId)) return record->treeItem;
  return std::nullopt;
}

}  // namespace dravel::basic
