/*
 * Implements the FAT16 and FAT32 engine behind BasicSearch. scanAndBuild opens a reader, takes the
 * geometry from the boot sector or else from the parameter search, and block-scans the data area
 * for directory clusters and entry sectors. It then hands those findings to addVolume, which
 * builds the tree. After the scan, nameChildren and listFiles read one folder's directory through
 * directorySectorsOf: first the cached cluster chain, then any extra clusters tied to that folder.
 * The orphan folder lists m_orphanFragments instead. Each of these, and writeFile, leases its own
 * reader, and none of them reads the medium while m_volumes is empty.
 */
#include "FatSearch.h"

#include <array>
#include <functional>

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

// The outcomes are ranked. A found record wins, then a stop, then a source that is no longer
// present, and only then NoGeometry with the boot sector's reason. A device lost during the search
// is therefore not reported as having no file system.
Expected<fat::FatVolume, GeometryFailure> findFatGeometry(storage::SectorSource& source, FileSystemKind kind,
                                                          storage::SectorRange range, ScanContext& context,
                                                          ScanProgress& progress) {
  const bool fat32 = kind == FileSystemKind::Fat32;
  const partitions::PartitionRange partition{range.first, range.end};
  const auto computed =
      partitions::calculatePartitionParameters(source, std::string(fileSystemName(kind)), partition);
  if (computed) return fat::FatVolume{*computed, fat32, range.first, range.end};
  // This stage is reported only when the boot sector gave no geometry and the parameter search is
  // about to run.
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

// Also drops the cached directory chains, which belong to the old volumes, and restarts
// provisional folder numbers at 1.
void FatSearch::clearVolumes() {
  m_tree.clear();
  m_volumes.clear();
  m_extraClusters.clear();
  m_orphanFragments.clear();
  m_directoryChains.clear();
  m_nextFolderNumber = 1;
}

void FatSearch::restore(std::vector<fat::FatVolume> volumes, ExtraClusters extraClusters,
                        std::vector<std::vector<std::uint64_t>> orphanFragments, results::ResultTree tree) {
  // Clearing first empties the chain cache, which restore's arguments do not refill; it is rebuilt
  // as listings read directories.
  clearVolumes();
  m_volumes = std::move(volumes);
  m_extraClusters = std::move(extraClusters);
  m_orphanFragments = std::move(orphanFragments);
  m_tree = std::move(tree);
}

ScanOutcome FatSearch::scanAndBuild(ScanContext& context, ScanProgress& progress) {
  clearVolumes();
  ScanOutcome outcome;
  const auto source = openSource();
  if (!source) return ScanOutcome::endedWith(ScanEnd::DeviceUnavailable);
  const storage::SectorRange range{input().firstSector, input().endSector};
  auto volume = findFatGeometry(*source, input().fileSystem, range, context, progress);
  if (!volume) return ScanOutcome::endedWith(volume.error().end, volume.error().why);
  // The code page plays no part in finding the geometry, so it is set on the volume afterwards.
  volume->oemCodePage = input().oemCodePage;
  FatScanFindings findings;
  outcome.end = scanDirectories(*source, *volume, findings, context, progress);
  // Only a lost device skips the tree. Any other end, a stop included, still builds the tree from
  // what the scan found, and outcome.end keeps that end.
  if (outcome.end == ScanEnd::DeviceUnavailable) return outcome;
  addVolume(*source, *volume, findings, context, progress);
  return outcome;
}

namespace {

// A block visitor that ignores the block's data and only calls report, once per visited block.
class FoundCount final : public storage::BlockVisitor {
 public:
  explicit FoundCount(std::function<void()> report) : m_report(std::move(report)) {}
  void visit(const storage::ScanBlock&) override { m_report(); }

 private:
  std::function<void()> m_report;
};

}  // namespace

ScanEnd FatSearch::scanDirectories(storage::SectorSource& source, const fat::FatVolume& volume,
                                   FatScanFindings& findings, ScanContext& context, ScanProgress& progress) {
  const std::uint64_t start = volume.dataStart();
  const std::uint64_t end = volume.endSector;
  progress.stage(ScanStage::Scanning);
  progress.total(end, start, end);
  // A record.spc of 0 ends the scan at once as Completed, with no findings and no block read.
  if (volume.record.spc == 0) return ScanEnd::Completed;
  fat::DirectoryClusterCandidates directories(volume, findings.directories);
  fat::DirectorySectorCandidates entrySectors(volume, findings.entrySectors);
  // After each block, how many directories were found: a FAT scan knows its
  // files only when the folders are read.
  FoundCount found([&] { progress.found(findings.directories.size(), std::nullopt); });
  const std::array<storage::BlockVisitor*, 3> visitors{&directories, &entrySectors, &found};
  return storage::scanBlocks(source, {start, end}, visitors, context);
}

void FatSearch::nameChildren(NodeId node, std::stop_token populationStop, ListingSink* sink) {
  // Before any file system has been added to the result, nothing is named.
  if (m_volumes.empty()) return;
  const auto source = openSource();
  if (!source) return;
  if (const FolderRecord* folder = m_tree.recordOf(node)) {
    // A record whose volume index is out of range keeps its provisional name.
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
  auto sectors = directorySectorsOf(source, index, listedId, populationStop);
  // names is keyed by the 32-bit id that is matched against each child's selfId below.
  auto names = fat::subfolderNames(source, sectors, volume, fat::EndMarkerRule::EndsDirectory, populationStop);
  for (const NodeId child : m_tree.node(node).children) {
    // Stops early once every name has been used.
    if (names.empty()) break;
    const FolderRecord* record = m_tree.recordOf(child);
    // A child is skipped when it is on another volume, hangs under this node without naming it as
    // parent, is the orphan folder, or has an id too large for the 32-bit keys of names.
    if (record == nullptr || record->volume != index || record->parentId != listedId ||
        record->selfId == results::kOrphanFolderId || record->selfId > UINT32_MAX) {
      continue;
    }
    const auto it = names.find(static_cast<std::uint32_t>(record->selfId));
    if (it == names.end()) continue;
    m_tree.resolveName(child, it->second.name, it->second.deleted);
    names.erase(it);  // an entry renames the first matching child only
    // The sink hears the tree's text after resolveName, together with the deleted flag now on the
    // record.
    if (sink != nullptr) sink->folderChanged(child, m_tree.node(child).text, m_tree.recordOf(child)->deleted);
  }
}

void FatSearch::listFiles(NodeId node, std::stop_token populationStop, ListingSink& sink) {
  if (m_volumes.empty()) return;
  const FolderRecord* folder = m_tree.recordOf(node);
  const auto source = openSource();
  if (!source) return;
  // The orphan folder has no directory of its own; it lists the fragment sectors of every volume.
  if (folder != nullptr && folder->selfId == results::kOrphanFolderId) {
    listOrphanFragments(*source, populationStop, sink);
    return;
  }
  if (folder != nullptr) {
    if (folder->volume < m_volumes.size()) listVolumeFiles(*source, folder->volume, folder->selfId, populationStop, sink);
    return;
  }
  // Root: the root directory of each file system in turn.
  for (std::size_t i = 0; i < m_volumes.size() && !populationStop.stop_requested(); ++i) {
    listVolumeFiles(*source, static_cast<VolumeIndex>(i), rootId(), populationStop, sink);
  }
}

fat::DirectorySectors FatSearch::directorySectorsOf(storage::SectorSource& source, VolumeIndex index,
                                                   std::uint64_t folderId, std::stop_token stop) const {
  const fat::FatVolume& volume = m_volumes[index];
  // operator[] creates the volume's chain cache on first use; this const method can do so because
  // the map is mutable.
  fat::DirectorySectors sectors(volume, source, folderId, std::move(stop), &m_directoryChains[index]);
  if (const auto extra = m_extraClusters.find({index, folderId}); extra != m_extraClusters.end()) {
    std::vector<std::uint64_t> later;
    for (const std::uint32_t cluster : extra->second) {
      // Example: with record.spc of 8 and a cluster starting at sector 5000, sectors 5000 to 5007
      // are appended, fewer if the volume ends sooner. These sectors are read after the chain's
      // own through then.
      const std::uint64_t first = *volume.clusterSector(cluster);
      for (std::uint64_t s = first; s < first + volume.record.spc && s < volume.endSector; ++s) later.push_back(s);
    }
    sectors.then(std::move(later));
  }
  return sectors;
}

// The entries of directory clusters no found directory reaches, in cluster
// order, so that a long name begun in one is read on in the next (an end
// marker ends its sector only: each cluster may be another directory's).
void FatSearch::listOrphanFragments(storage::SectorSource& source, std::stop_token populationStop,
                                    ListingSink& sink) {
  // Bounded by both sizes, so a fragment list without a matching volume is never read.
  for (std::size_t i = 0; i < m_orphanFragments.size() && i < m_volumes.size(); ++i) {
    if (populationStop.stop_requested()) return;
    fat::DirectorySectors fragments(m_orphanFragments[i]);
    listEntries(source, static_cast<VolumeIndex>(i), fragments, fat::EndMarkerRule::EndsSector, populationStop, sink);
  }
}

void FatSearch::listVolumeFiles(storage::SectorSource& source, VolumeIndex index, std::uint64_t folderId,
                                std::stop_token populationStop, ListingSink& sink) {
  const fat::FatVolume& volume = m_volumes[index];
  auto sectors = directorySectorsOf(source, index, folderId, populationStop);
  // The FAT16 root area is listed to its end: an end marker ends only its sector.
  const auto rule = folderId == rootId() && !volume.fat32 ? fat::EndMarkerRule::EndsSector
                                                          : fat::EndMarkerRule::EndsDirectory;
  listEntries(source, index, sectors, rule, populationStop, sink);
}

void FatSearch::listEntries(storage::SectorSource& source, VolumeIndex index, fat::DirectorySectors& sectors,
                            fat::EndMarkerRule rule, std::stop_token populationStop, ListingSink& sink) {
  fat::readDirectoryEntries(source, sectors, m_volumes[index], rule, populationStop,
                            [&sink, index](const fat::DirectoryEntry& entry, const std::string& name) {
                              // Only file entries become rows here: folder rows come from
                              // listSubfolders, and every other kind of entry is dropped.
                              if (entry.kind != fat::EntryKind::File) return;
                              results::ContentRow row;
                              row.name = name;
                              row.type = signature::fileTypeDescription(signature::extensionOf(name), name);
                              row.size = entry.size;
                              row.when = results::fromFatDateTime(entry.date, entry.time);
                              row.modified = results::ModifiedTime{row.when, false, 0};
                              row.deleted = entry.deleted;
                              // The id and the locator both carry the first cluster. The locator
                              // also keeps the volume index and the size that writeFile needs
                              // later.
                              row.id = entry.firstCluster;
                              row.locator = results::FatFileLocator{index, entry.firstCluster, entry.size};
                              row.shortName = entry.shortName.text;
                              sink.row(row);
                            });
}

results::Timestamp FatSearch::folderTime(const FolderRecord& record) const {
  // The record's date and time are cast to the 16-bit values fromFatDateTime takes.
  return results::fromFatDateTime(static_cast<std::uint16_t>(record.date), static_cast<std::uint16_t>(record.time));
}

results::WriteResult FatSearch::writeFile(const results::ContentRow& row, results::ContentOutput& out,
                                          const results::WriteControl& control) {
  const auto* file = std::get_if<results::FatFileLocator>(&row.locator);
  // Folder rows, rows with another engine's locator, and volume indexes outside this result have
  // no content here, and no reader is opened for them.
  if (row.folder || file == nullptr || file->volume >= m_volumes.size()) return {results::WriteStatus::NoContent};
  // One reader for the whole file: its chain and its clusters.
  const auto source = openSource();
  if (!source) return {results::WriteStatus::NoContent};
  return fat::writeFatFile(m_volumes[file->volume], *source, *file, out, control);
}

}  // namespace dravel::basic
