#include "FatSearch.h"

#include <array>

#include "common/Text.h"
#include "fat/FatContent.h"
#include "fat/FatDirectoryReader.h"
#include "fat/FatParameterSearch.h"
#include "partitions/PartitionParameters.h"
#include "signature/FileTypes.h"

namespace dravel::basic {

using results::FolderRecord;
using results::NodeId;
using results::VolumeIndex;

namespace {

// Provisional names from the scan contain this; such folders are expanded
// once while the tree is built, so their children get names too.
constexpr const char* kProvisionalNameMark = "DIR";
constexpr std::uint32_t kDirectoryAttributes = fat::kAttrDirectory;

void addOrphanRow(results::FolderTable& table) {
  results::FolderRow row;
  row.name = results::kOrphanFolderName;
  row.self = results::kOrphanFolderId;
  row.parent = results::kFatRootId;
  row.time = results::currentFatTimeWord();
  row.attr = kDirectoryAttributes;
  table.add(std::move(row));
}

// A directory cluster as a row of the folder table, named "DIR" and its row number.
results::FolderRow rowOf(const fat::DirectoryHit& hit, std::size_t rowNumber) {
  results::FolderRow row;
  row.name = strprintf("DIR%llu", static_cast<unsigned long long>(rowNumber));
  row.sector = hit.sector;
  row.self = hit.self;
  row.parent = hit.parent;
  row.date = hit.date;
  row.time = hit.time;
  row.size = hit.size;
  row.attr = hit.attributes;
  return row;
}

}  // namespace

Expected<fat::FatVolume, GeometryFailure> findFatGeometry(storage::SectorSource& source, FileSystemKind kind,
                                                          storage::SectorRange range, ScanContext& context,
                                                          ScanProgress& progress) {
  const bool fat32 = kind == FileSystemKind::Fat32;
  const partitions::PartitionRange partition{range.first, range.end};
  const auto computed =
      partitions::calculatePartitionParameters(source, std::string(fileSystemName(kind)), partition);
  if (computed) return fat::FatVolume{*computed, fat32, range.first, range.end};
  progress.stage(ScanStage::CalculatingParams);
  const auto found = fat::searchPartitionParameters(source, fat32, partition, context);
  if (found.record) return fat::FatVolume{*found.record, fat32, range.first, range.end};
  if (found.stopped) return Unexpected{GeometryFailure{ScanEnd::Stopped, {}}};
  if (!source.present()) return Unexpected{GeometryFailure{ScanEnd::DeviceUnavailable, {}}};
  return Unexpected{GeometryFailure{ScanEnd::NoGeometry, computed.error().reason}};
}

FatSearch::FatSearch(ScanInput input, SourceFactory sources) : BasicSearch(std::move(input), std::move(sources)) {}

std::unique_ptr<BasicSearch> makeFatSearch(const ScanInput& input, SourceFactory sources) {
  return std::make_unique<FatSearch>(input, std::move(sources));
}

ScanOutcome FatSearch::scanAndBuild(ScanContext& context, ScanProgress& progress) {
  m_tree.clear();
  m_volumes.clear();
  m_directoryChains.clear();
  ScanOutcome outcome;
  const auto source = openSource();
  if (!source) return ScanOutcome::endedWith(ScanEnd::DeviceUnavailable);
  const storage::SectorRange range{input().firstSector, input().endSector};
  const auto volume = findFatGeometry(*source, input().fileSystem, range, context, progress);
  if (!volume) return ScanOutcome::endedWith(volume.error().end, volume.error().why);
  std::vector<fat::DirectoryHit> directories;
  outcome.end = scanDirectories(*source, *volume, directories, context, progress);
  if (outcome.end == ScanEnd::DeviceUnavailable) return outcome;
  addVolume(*source, *volume, directories, context, progress);
  return outcome;
}

ScanEnd FatSearch::scanDirectories(storage::SectorSource& source, const fat::FatVolume& volume,
                                   std::vector<fat::DirectoryHit>& directories, ScanContext& context,
                                   ScanProgress& progress) {
  const std::uint64_t start = volume.dataStart();
  const std::uint64_t end = volume.endSector;
  progress.stage(ScanStage::Scanning);
  progress.total(end, start, end);
  if (volume.record.spc == 0) return ScanEnd::Completed;
  fat::DirectoryClusterCandidates candidates(volume, directories);
  const std::array<storage::BlockVisitor*, 1> visitors{&candidates};
  return storage::scanBlocks(source, {start, end}, visitors, context);
}

void FatSearch::addVolume(storage::SectorSource& source, const fat::FatVolume& volume,
                          const std::vector<fat::DirectoryHit>& directories, ScanContext& context,
                          ScanProgress& progress) {
  const auto index = static_cast<VolumeIndex>(m_volumes.size());
  m_volumes.push_back(volume);
  m_directoryChains.emplace_back();
  results::FolderTable table(index);
  if (index == 0) addOrphanRow(table);
  for (const auto& hit : directories) table.add(rowOf(hit, table.rowCount()));
  progress.stage(ScanStage::SearchingLost);
  table.sortBySelf();
  table.markOrphans(rootId(), m_tree);
  table.sortByParent();
  nameRootLevelRows(source, index, table);
  progress.stage(ScanStage::Storing);
  const NodeId root = table.insertFatTree(m_tree);
  m_tree.setText(root, results::kRootName);
  m_tree.setImage(root, results::kRootImage);
  expandFolders(source, index, context, progress);
  m_tree.sortChildren(results::kNoNode);
}

// The root directory names the rows that hang under it before they go into
// the tree. Its end markers end only their sector here.
// One directory, bounded: read even after a Stop, so that the folders a
// stopped scan found under the root keep their names.
void FatSearch::nameRootLevelRows(storage::SectorSource& source, VolumeIndex index, results::FolderTable& table) {
  const fat::FatVolume& volume = m_volumes[index];
  fat::DirectorySectors sectors(volume, source, rootId(), {}, &m_directoryChains[index]);
  const auto names = fat::subfolderNames(source, sectors, volume.fat32, fat::EndMarkerRule::EndsSector, {});
  for (auto& row : table.rows()) {
    if (row.parent != results::kFatRootId) break;  // sorted by parent: the root's rows come first
    if (row.self == results::kOrphanFolderId || row.self > UINT32_MAX) continue;
    const auto it = names.find(static_cast<std::uint32_t>(row.self));
    if (it == names.end()) continue;
    row.name = it->second.name;
    if (it->second.deleted) row.deleted = true;
  }
}

// Every folder of the file system with child folders, or still under a
// provisional name, is expanded once: its directory names its children. A
// Stop ends the pass (the folders not reached are named when they are
// listed or expanded).
void FatSearch::expandFolders(storage::SectorSource& source, VolumeIndex index, ScanContext& context,
                              ScanProgress& progress) {
  const std::size_t count = m_tree.folders().size();
  progress.total(count, 0, count);
  for (std::size_t i = 0; i < count; ++i) {
    if (context.token().stop_requested()) return;
    progress.position(i, i);
    const FolderRecord& record = m_tree.folders()[i];
    const NodeId node = record.treeItem;
    const bool orphan = record.selfId == results::kOrphanFolderId;
    if (record.expanded || record.volume != index) continue;
    if (m_tree.node(node).children.empty() && !containsText(record.name, kProvisionalNameMark)) continue;
    m_tree.markExpanded(node);
    if (!orphan) nameChildrenOf(source, node, index, context.token(), nullptr);
  }
}

void FatSearch::nameChildren(NodeId node, std::stop_token populationStop, ListingSink* sink) {
  if (m_volumes.empty()) return;
  const auto source = openSource();
  if (!source) return;
  if (const FolderRecord* folder = m_tree.recordOf(node)) {
    if (folder->volume < m_volumes.size()) nameChildrenOf(*source, node, folder->volume, populationStop, sink);
    return;
  }
  // Root: each file system's root directory names its own root-level folders.
  for (std::size_t i = 0; i < m_volumes.size(); ++i) {
    nameChildrenOf(*source, node, static_cast<VolumeIndex>(i), populationStop, sink);
  }
}

void FatSearch::nameChildrenOf(storage::SectorSource& source, NodeId node, VolumeIndex index,
                               std::stop_token populationStop, ListingSink* sink) {
  const FolderRecord* folder = m_tree.recordOf(node);
  if (folder != nullptr && folder->selfId == results::kOrphanFolderId) return;
  const std::uint64_t listedId = folder != nullptr ? folder->selfId : rootId();
  const fat::FatVolume& volume = m_volumes[index];
  fat::DirectorySectors sectors(volume, source, listedId, populationStop, &m_directoryChains[index]);
  auto names = fat::subfolderNames(source, sectors, volume.fat32, fat::EndMarkerRule::EndsDirectory, populationStop);
  for (const NodeId child : m_tree.node(node).children) {
    if (names.empty()) break;
    const FolderRecord* record = m_tree.recordOf(child);
    if (record == nullptr || record->volume != index || record->parentId != listedId ||
        record->selfId == results::kOrphanFolderId || record->selfId > UINT32_MAX) {
      continue;
    }
    const auto it = names.find(static_cast<std::uint32_t>(record->selfId));
    if (it == names.end()) continue;
    m_tree.resolveName(child, it->second.name, it->second.deleted);
    names.erase(it);  // an entry renames the first matching child only
    if (sink != nullptr) sink->folderChanged(child, m_tree.node(child).text, m_tree.recordOf(child)->deleted);
  }
}

void FatSearch::listFiles(NodeId node, std::stop_token populationStop, ListingSink& sink) {
  if (m_volumes.empty()) return;
  const FolderRecord* folder = m_tree.recordOf(node);
  if (folder != nullptr && folder->selfId == results::kOrphanFolderId) return;
  const auto source = openSource();
  if (!source) return;
  if (folder != nullptr) {
    if (folder->volume < m_volumes.size()) listVolumeFiles(*source, folder->volume, folder->selfId, populationStop, sink);
    return;
  }
  // Root: the root directory of each file system in turn.
  for (std::size_t i = 0; i < m_volumes.size() && !populationStop.stop_requested(); ++i) {
    listVolumeFiles(*source, static_cast<VolumeIndex>(i), rootId(), populationStop, sink);
  }
}

void FatSearch::listVolumeFiles(storage::SectorSource& source, VolumeIndex index, std::uint64_t folderId,
                                std::stop_token populationStop, ListingSink& sink) {
  const fat::FatVolume& volume = m_volumes[index];
  fat::DirectorySectors sectors(volume, source, folderId, populationStop, &m_directoryChains[index]);
  // The FAT16 root area is listed to its end: an end marker ends only its sector.
  const auto rule = folderId == rootId() && !volume.fat32 ? fat::EndMarkerRule::EndsSector
                                                          : fat::EndMarkerRule::EndsDirectory;
  fat::readDirectoryEntries(source, sectors, volume.fat32, rule, populationStop,
                            [&sink, index](const fat::DirectoryEntry& entry, const std::string& name) {
                              if (entry.kind != fat::EntryKind::File) return;
                              results::ContentRow row;
                              row.name = name;
                              row.type = signature::fileTypeDescription(signature::extensionOf(name), name);
                              row.size = entry.size;
                              row.when = results::fromFatDateTime(entry.date, entry.time);
                              row.deleted = entry.deleted;
                              row.id = entry.firstCluster;
                              row.locator = results::FatFileLocator{index, entry.firstCluster, entry.size};
                              row.shortName = entry.shortName.text;
                              sink.row(row);
                            });
}

results::Timestamp FatSearch::folderTime(const FolderRecord& record) const {
  return results::fromFatDateTime(static_cast<std::uint16_t>(record.date), static_cast<std::uint16_t>(record.time));
}

results::WriteResult FatSearch::writeFile(const results::ContentRow& row, results::ContentOutput& out,
                                          const results::WriteControl& control) {
  const auto* file = std::get_if<results::FatFileLocator>(&row.locator);
  if (row.folder || file == nullptr || file->volume >= m_volumes.size()) return {results::WriteStatus::NoContent};
  // One reader for the whole file: its chain and its clusters.
  const auto source = openSource();
  if (!source) return {results::WriteStatus::NoContent};
  return fat::writeFatFile(m_volumes[file->volume], *source, *file, out, control);
}

}  // namespace dravel::basic
