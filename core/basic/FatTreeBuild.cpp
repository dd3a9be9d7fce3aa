// Building one FAT file system's folders into the result tree: every found
// directory is read once, its entries name its subfolders and tell where a
// folder whose ".." is corrupt belongs; directory clusters that no chain
// reaches go to the directory they follow, or to the orphan folder.

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "FatSearch.h"
#include "common/Text.h"
#include "fat/FatTable.h"

namespace dravel::basic {

using results::FolderRecord;
using results::NodeId;
using results::VolumeIndex;

namespace {

void addOrphanRow(results::FolderTable& table) {
  results::FolderRow row;
  row.name = results::kOrphanFolderName;
  row.self = results::kOrphanFolderId;
  row.parent = results::kFatRootId;
  row.time = results::currentFatTimeWord();
  row.attr = fat::kAttrDirectory;
  table.add(std::move(row));
}

// A directory cluster as a row of the folder table, named "DIR" and its number.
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

// What the found directories of one file system say.
struct FatSearch::VolumeDirectories {
  using Names = std::unordered_map<std::uint32_t, fat::FolderName>;
  std::unordered_map<std::uint64_t, Names> namesOf;  // a directory (0: the root) → its subfolder entries
  // A cluster → the first directory (in the order read) with a live entry naming it.
  std::unordered_map<std::uint32_t, std::uint64_t> liveClaims;
  // The clusters the found directories' chains take, in runs: a damaged FAT
  // can give every directory a chain to the volume's end.
  std::vector<fat::ClusterRun> chained;
  std::unordered_map<std::uint64_t, std::size_t> chainClusters;  // a directory → the clusters of its chain

  void take(std::uint64_t self, Names names) {
    for (const auto& [cluster, name] : names) {
      if (!name.deleted && cluster != self) liveClaims.try_emplace(cluster, self);
    }
    auto& known = namesOf[self];
    for (auto& [cluster, name] : names) known.try_emplace(cluster, std::move(name));
  }
};

namespace {

// The runs sorted and joined where they meet or overlap.
std::vector<fat::ClusterRun> joinedRuns(std::vector<fat::ClusterRun> runs) {
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<fat::ClusterRun> joined;
  for (const fat::ClusterRun& run : runs) {
    if (!joined.empty() && run.first <= joined.back().first + joined.back().count) {
      auto& last = joined.back();
      last.count = std::max(last.count, run.first + run.count - last.first);
    } else {
      joined.push_back(run);
    }
  }
  return joined;
}

// Whether `cluster` lies in one of the joined runs.
bool withinRuns(const std::vector<fat::ClusterRun>& joined, std::uint64_t cluster) {
  const auto after = std::upper_bound(joined.begin(), joined.end(), cluster,
                                      [](std::uint64_t c, const fat::ClusterRun& run) { return c < run.first; });
  return after != joined.begin() && cluster - std::prev(after)->first < std::prev(after)->count;
}

// Whether the directory's first cluster has no end marker left in it: a
// directory grows into another cluster only once its first is full.
bool firstClusterFull(storage::SectorSource& source, const fat::FatVolume& volume, const fat::DirectoryHit& hit) {
  const auto last = storage::readSector(source, hit.sector + volume.record.spc - 1);
  return last && ByteView(*last).u8(fat::kLastEntryOffset) != fat::kEndMarker;
}

// Whether a found directory was deleted: its parent's entry for it says
// so, or no entry names it any more.
bool deletedDirectory(const fat::DirectoryHit& hit, const FatSearch::VolumeDirectories& directories) {
  const auto names = directories.namesOf.find(hit.parent);
  if (names == directories.namesOf.end()) return true;
  const auto entry = names->second.find(hit.self);
  return entry == names->second.end() || entry->second.deleted;
}

}  // namespace

FatSearch::VolumeDirectories FatSearch::readDirectories(storage::SectorSource& source, VolumeIndex index,
                                                        const std::vector<fat::DirectoryHit>& directories,
                                                        ScanContext& context, ScanProgress& progress) const {
  const fat::FatVolume& volume = m_volumes[index];
  VolumeDirectories found;
  const auto read = [&](std::uint64_t self, fat::EndMarkerRule rule) {
    auto& chains = m_directoryChains[index];
    std::size_t clusters = 0;
    for (const fat::ClusterRun& run : fat::directoryChain(volume, source, self, {}, &chains)) {
      found.chained.push_back(run);
      clusters += run.count;
    }
    found.chainClusters[self] = clusters;
    fat::DirectorySectors sectors(volume, source, self, {}, &chains);
    found.take(self, fat::subfolderNames(source, sectors, volume, rule, {}));
  };
  // The root area's end markers end only their sector.
  read(rootId(), fat::EndMarkerRule::EndsSector);
  progress.total(directories.size(), 0, directories.size());
  for (std::size_t i = 0; i < directories.size(); ++i) {
    if (context.token().stop_requested()) break;
    progress.position(i, i);
    if (!found.namesOf.contains(directories[i].self)) read(directories[i].self, fat::EndMarkerRule::EndsDirectory);
  }
  return found;
}

// Clusters that hold directory entries but lie on no found directory's
// chain: the later clusters of a deleted directory, whose FAT entries were
// cleared. A directory grows into clusters after its first one, with the
// clusters of the files written meanwhile in between, so such a cluster is
// tied to the nearest directory that begins before it, when that one was
// deleted, its chain was cleared and its first cluster is full (it grew).
// The rest are listed in the orphan folder, in cluster order.
void FatSearch::placeFragments(storage::SectorSource& source, VolumeIndex index, const FatScanFindings& findings,
                               const VolumeDirectories& directories) {
  const fat::FatVolume& volume = m_volumes[index];
  const std::uint64_t spc = volume.record.spc;
  const auto chained = joinedRuns(directories.chained);
  std::set<std::uint64_t> loose;
  for (const std::uint64_t sector : findings.entrySectors) {
    if (sector < volume.dataStart()) continue;
    const std::uint64_t cluster = (sector - volume.record.cluster0Start) / spc;
    if (!withinRuns(chained, cluster)) loose.insert(cluster);
  }
  std::map<std::uint64_t, const fat::DirectoryHit*> starts;
  for (const auto& hit : findings.directories) starts.emplace(hit.self, &hit);
  fat::FatTable fat(volume, source, volume.record.firstFat);
  std::unordered_map<std::uint64_t, bool> grownDeleted;  // a directory start → whether it takes later clusters
  const auto takesLater = [&](const fat::DirectoryHit& hit) {
    const auto [it, added] = grownDeleted.try_emplace(hit.self, false);
    if (added) it->second = fat.entry(hit.self) == 0u && deletedDirectory(hit, directories) && firstClusterFull(source, volume, hit);
    return it->second;
  };
  if (m_orphanFragments.size() <= index) m_orphanFragments.resize(index + 1u);
  for (const std::uint64_t cluster : loose) {
    const auto owner = starts.lower_bound(cluster);
    if (owner != starts.begin() && takesLater(*std::prev(owner)->second)) {
      m_extraClusters[{index, std::prev(owner)->first}].push_back(static_cast<std::uint32_t>(cluster));
      continue;
    }
    const auto first = volume.clusterSector(cluster);
    for (std::uint64_t s = first.value_or(volume.endSector); s < *first + spc && s < volume.endSector; ++s) {
      m_orphanFragments[index].push_back(s);
    }
  }
}

void FatSearch::addVolume(storage::SectorSource& source, const fat::FatVolume& volume,
                          const FatScanFindings& findings, ScanContext& context, ScanProgress& progress) {
  const auto index = static_cast<VolumeIndex>(m_volumes.size());
  m_volumes.push_back(volume);
  results::FolderTable table(index);
  if (index == 0) addOrphanRow(table);
  for (const auto& hit : findings.directories) table.add(rowOf(hit, m_nextFolderNumber++));
  progress.stage(ScanStage::SearchingLost);
  auto directories = readDirectories(source, index, findings.directories, context, progress);
  placeFragments(source, index, findings, directories);
  // The subfolders named in a directory's later clusters.
  for (const auto& [key, clusters] : m_extraClusters) {
    if (key.volume != index) continue;
    auto sectors = directorySectorsOf(source, index, key.id, {});
    directories.take(key.id, fat::subfolderNames(source, sectors, volume, fat::EndMarkerRule::EndsDirectory, {}));
  }
  settleParents(table, directories);
  table.sortBySelf();
  table.markOrphans(rootId(), m_tree);
  table.sortByParent();
  progress.stage(ScanStage::Storing);
  const NodeId root = table.insertFatTree(m_tree);
  m_tree.setText(root, results::kRootName);
  m_tree.setImage(root, results::kRootImage);
  // The folders whose directories named their children, as expanding them
  // would have: those with children, and those still under a provisional name.
  for (const FolderRecord& record : m_tree.folders()) {
    if (record.volume != index) continue;
    if (!m_tree.node(record.treeItem).children.empty() || containsText(record.name, "DIR")) {
      m_tree.markExpanded(record.treeItem);
    }
  }
  m_tree.sortChildren(results::kNoNode);
}

// Each row takes the name its parent's entry gives it. A row whose parent
// directory does not name it (its ".." names itself, a cluster that is no
// directory, or a directory that does not list it) goes under a found
// directory with a live entry naming it: that entry is stronger evidence
// than the child's own "..".
void FatSearch::settleParents(results::FolderTable& table, const VolumeDirectories& directories) const {
  for (auto& row : table.rows()) {
    if (row.self == results::kOrphanFolderId || row.self > UINT32_MAX) continue;
    const auto cluster = static_cast<std::uint32_t>(row.self);
    const auto names = directories.namesOf.find(row.parent);
    const bool parentNamesIt = row.parent != row.self && names != directories.namesOf.end() &&
                               names->second.contains(cluster);
    const fat::FolderName* named = parentNamesIt ? &names->second.at(cluster) : nullptr;
    if (named == nullptr) {
      const auto claim = directories.liveClaims.find(cluster);
      if (claim != directories.liveClaims.end() && claim->second != row.self) {
        row.parent = claim->second;
        named = &directories.namesOf.at(claim->second).at(cluster);
      }
    }
    if (named == nullptr) continue;
    row.name = named->name;
    if (named->deleted) row.deleted = true;
  }
}

}  // namespace dravel::basic
