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
  const ntfs::RecordContext context{attributes, index, source, m_geometry.mft, volumeBounds()};
  const bool inUse = (flags & ondisk::kRecordInUse) != 0;
  if (flags == ondisk::kRecordDirectory || flags == (ondisk::kRecordDirectory | ondisk::kRecordInUse)) {
    const auto name = ntfs::findRecordName(context);
    if (!name) return;
    // The root's record keeps its own number's history too.
    m_folderRecords[name->name == "." ? results::kNtfsRootId : index] = {ntfs::recordSequence(record), inUse};
    takeFolder(index, sector, *name, inUse);
    return;
  }
  // A file is listed once under each name it has (hard links); its DOS
  // alias stays hidden behind the long name beside it.
  for (const auto& name : ntfs::findLinkNames(context)) {
    results::NtfsFileRow row;
    row.parent = name.parent;
    row.parentSequence = name.parentSequence;
    row.sector = sector;
    row.recordNumber = index;
    row.name = name.name;
    row.creationTime = name.creationTime;
    row.inUse = inUse;
    m_files.add(std::move(row));
  }
}

bool NtfsSearch::parentFits(std::uint64_t parent, std::uint16_t sequence) const {
  const auto it = m_folderRecords.find(parent);
  if (it == m_folderRecords.end()) return parent == results::kNtfsRootId;  // the root's record may be unreadable
  const FolderState& folder = it->second;
  // 0: made by a system that keeps no sequence numbers. A record freed since
  // carries the next number.
  if (sequence == 0 || sequence == folder.sequence) return true;
  return !folder.inUse && static_cast<std::uint16_t>(sequence + 1) == folder.sequence;
}

void NtfsSearch::ensureOrphanFolder() {
  if (m_orphanNode) return;
  results::FolderInsert orphan;
  orphan.parent = m_root;
  orphan.name = results::kOrphanFolderName;
  orphan.selfId = results::kOrphanFolderId;
  orphan.time = results::currentFatTimeWord();
  orphan.parentId = results::kNtfsRootId;
  m_orphanNode = m_tree.insertFolder(orphan);
  m_lastInserted = m_orphanNode;
}

void NtfsSearch::takeFolder(std::uint64_t index, std::uint64_t sector, const ondisk::FileName& name, bool inUse) {
  if (name.name == ".") return;  // the root itself
  ensureOrphanFolder();
  const std::uint64_t self = index;
  // A parent seen already under another sequence number is a later use of
  // its record: this folder's own parent is gone.
  const bool parentSeen = m_folderRecords.contains(name.parent);
  const bool parentGone = parentSeen && !parentFits(name.parent, name.parentSequence);
  if (const auto parent = parentGone ? std::nullopt : parentNode(name.parent)) {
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
  row.parent = parentGone ? results::kOrphanFolderId : name.parent;
  row.parentSequence = name.parentSequence;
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
