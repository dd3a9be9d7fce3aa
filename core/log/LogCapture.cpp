// A finished result into the log's records.

#include <algorithm>

#include "LogResult.h"
#include "basic/FatSearch.h"
#include "basic/NtfsSearch.h"
#include "common/Text.h"
#include "deep/DeepFatSearch.h"
#include "deep/DeepNtfsSearch.h"

namespace dravel::log {

namespace {

// Aggregate order matters: each value lands in LogGeometry's field at the same position, and
// recordOf in the restore reads them back by name.
LogGeometry geometryOf(const partitions::PartitionRecord& r) {
  return {r.spf,           r.spc,      r.rootSec,  r.rootStartSec,   r.reserveSecStart,     r.cluster0Start,
          r.firstFat,      r.secondFat, r.mftStart, r.mftMirrorStart, r.sectorsPerFileRecord, r.sectorsPerIndexBlock};
}

void captureTree(const results::ResultTree& tree, bool deep, RecoveryLog& log, LogExtension& extension) {
  // Pre-order visits a parent before its children, so depth[node.parent] is already set when a
  // child needs it; the root keeps 0.
  std::vector<std::uint32_t> depth(tree.nodeCount(), 0);
  for (const results::NodeId id : tree.preorder()) {
    const auto& node = tree.node(id);
    if (node.parent != results::kNoNode) depth[id] = depth[node.parent] + 1;
    LogTreeItem item;
    item.depth = depth[id];
    item.text = node.text;
    const results::FolderRecord* record = tree.recordOf(id);
    item.folder = record != nullptr;
    // Items without a folder record keep volume 0 and default fields.
    std::uint32_t volume = 0;
    if (record != nullptr) {
      item.name = record->name;
      item.selfId = record->selfId;
      item.parentId = record->parentId;
      item.date = record->date;
      item.time = record->time;
      item.deleted = record->deleted ? 1 : 0;
      // Only deep logs keep Cluster0Start; the restore can match it against the file-system table
      // to find a folder's volume.
      item.cluster0Start = deep ? record->cluster0Start : 0;
      volume = record->volume;
    }
    // log.items, folderVolumes and folderOrder grow together, so index i of each describes the
    // same node.
    log.items.push_back(std::move(item));
    extension.folderVolumes.push_back(volume);
    // The node's record index, or 0 without one; insertionOrder in the restore reads it as the
    // folder's insertion rank.
    extension.folderOrder.push_back(node.record.value_or(0));
  }
  log.folderCount = tree.folders().size();
}

void captureFat(const basic::FatSearch& fat, RecoveryLog& log, LogExtension& extension) {
  for (const auto& volume : fat.volumes()) {
    // fromBootSector starts false; only a deep search sets it below.
    extension.fatVolumes.push_back({volume.firstSector, volume.endSector, volume.fat32, false});
  }
  if (!fat.volumes().empty()) {
    // The first volume becomes the partition geometry and the last the working one, along with its
    // file-system name.
    log.search.partition = geometryOf(fat.volumes().front().record);
    log.search.working = geometryOf(fat.volumes().back().record);
    log.search.workingFileSystem = std::string(fileSystemName(fat.volumes().back().kind()));
  }
  for (const auto& [key, clusters] : fat.extraClusters()) {
    extension.extraClusters.push_back({key.volume, key.id, clusters});
  }
  // Sorted, so that one result always gives the same bytes.
  std::ranges::sort(extension.extraClusters, [](const auto& a, const auto& b) {
    return std::pair(a.volume, a.folderId) < std::pair(b.volume, b.folderId);
  });
  extension.orphanFragments = fat.orphanFragments();
  // Deep searches also log one table row per file system found.
  if (const auto* deep = dynamic_cast<const deep::DeepFatSearch*>(&fat)) {
    for (std::size_t i = 0; i < deep->fileSystems().size(); ++i) {
      const auto& found = deep->fileSystems()[i];
      log.fileSystems.push_back(deep::fileSystemCells(found));
      // Found file systems beyond the captured volumes get a table row but no flag.
      if (i < extension.fatVolumes.size()) {
        extension.fatVolumes[i].fromBootSector = found.source == deep::GeometrySource::BootSector;
      }
    }
  }
}

TableCells ntfsCells(const results::NtfsFileRow& row) {
  const bool named = !row.name.empty();
  // The first cell packs "parent|sector|", which ntfsFiles in the restore splits back; the
  // creation time is written only for named rows.
  return {strprintf("%llu|%llu|", static_cast<unsigned long long>(row.parent),
                    static_cast<unsigned long long>(row.sector)),
          row.name,
          row.size ? std::to_string(*row.size) : std::string(),
          named ? std::to_string(row.creationTime) : std::string(),
          std::string(),
          std::to_string(row.parent)};
}

void captureNtfs(const basic::NtfsSearch& ntfs, RecoveryLog& log, LogExtension& extension) {
  const auto& geometry = ntfs.geometry();
  log.search.partition = geometryOf(geometry.record);
  // NTFS has one geometry, so partition and working are the same.
  log.search.working = log.search.partition;
  log.search.workingFileSystem = "NTFS";
  extension.ntfsEndSector = geometry.endSector;
  for (const auto& e : geometry.mft.extents()) extension.mft.push_back({e.firstSector, e.sectors, e.readable});
  for (const auto& row : ntfs.files().rows()) {
    log.ntfsRows.push_back(ntfsCells(row));
    // Kept parallel to log.ntfsRows by index, like the tree's extension vectors.
    extension.ntfsRows.push_back({row.recordNumber, row.parentSequence, row.inUse});
  }
  if (const auto* deep = dynamic_cast<const deep::DeepNtfsSearch*>(&ntfs)) {
    // A deep search records whether its geometry was inferred; a basic one leaves the default.
    extension.ntfsInferred = deep->geometrySource() == deep::NtfsGeometrySource::Inferred;
  }
}

}  // namespace

RecoveryLog captureLog(const LogSubject& subject, basic::BasicSearch& search) {
  RecoveryLog log;
  const bool deep = subject.mode == LogMode::Deep;
  log.header.driveKind = subject.driveKind;
  log.header.diskModel = subject.diskModel;
  log.header.mode = static_cast<std::uint32_t>(subject.mode);
  log.identity = subject.identity;
  auto& s = log.search;
  s.diskNumber = subject.diskNumber;
  s.fileSystem = subject.fileSystemName;
  s.modeName = deep ? "Deep Search" : "Basic Search";
  s.firstSector = subject.firstSector;
  s.lastSector = subject.endSector;
  s.partitionFirstSector = subject.partitionFirstSector;
  s.diskTotalSectors = subject.diskTotalSectors;
  // Default working file system; captureFat replaces it when it found volumes.
  s.workingFileSystem = subject.fileSystemName;
  LogExtension extension;
  // The tree is captured inside readTree's callback, before the FAT or NTFS details.
  search.readTree([&](const results::ResultTree& tree) { captureTree(tree, deep, log, extension); });
  if (const auto* fat = dynamic_cast<const basic::FatSearch*>(&search)) captureFat(*fat, log, extension);
  if (const auto* ntfs = dynamic_cast<const basic::NtfsSearch*>(&search)) captureNtfs(*ntfs, log, extension);
  if (deep && log.hasNtfsRows()) log.drivePartitions = subject.drivePartitions;
  log.extension = std::move(extension);
  return log;
}

}  // namespace dravel::log
