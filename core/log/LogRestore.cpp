// A loaded log into a result the engines list and save from.

#include <algorithm>

#include "LogResult.h"
#include "basic/FatSearch.h"
#include "basic/NtfsSearch.h"
#include "common/Text.h"
#include "deep/DeepFatSearch.h"
#include "deep/DeepNtfsSearch.h"
#include "deep/FatGeometry.h"

namespace dravel::log {

namespace {

// Reverses geometryOf; reserveSecStart is clamped, so a logged value too large for 32 bits becomes
// UINT32_MAX rather than wrapping.
partitions::PartitionRecord recordOf(const LogGeometry& g) {
  partitions::PartitionRecord r;
  r.spf = g.spf;
  r.spc = g.spc;
  r.rootSec = g.rootSec;
  r.rootStartSec = g.rootStartSec;
  r.reserveSecStart = static_cast<std::uint32_t>(std::min<std::uint64_t>(g.reserveSecStart, UINT32_MAX));
  r.cluster0Start = g.cluster0Start;
  r.firstFat = g.firstFat;
  r.secondFat = g.secondFat;
  r.mftStart = g.mftStart;
  r.mftMirrorStart = g.mftMirrorStart;
  r.sectorsPerFileRecord = g.sectorsPerFileRecord;
  r.sectorsPerIndexBlock = g.sectorsPerIndexBlock;
  return r;
}

// Empty or unparsable cells read as 0.
std::uint64_t cellNumber(const std::string& cell) { return parseUnsigned(cell).value_or(0); }

// As cellNumber, clamped to UINT32_MAX rather than truncated.
std::uint32_t cell32(const std::string& cell) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(cellNumber(cell), UINT32_MAX));
}

// A row of the file-system table back into the file system it describes.
deep::FoundFileSystem foundOf(const FileSystemCells& cells, bool fromBootSector) {
  // Column order: boot sector, SPF, SPC, root sectors, root start, reserved sectors,
  // Cluster0Start, first and second FAT, end sector, file-system name; an unknown name reads as
  // FAT32.
  deep::FatBootRow g;
  g.sector = cellNumber(cells[0]);
  g.spf = cell32(cells[1]);
  g.spc = cell32(cells[2]);
  g.rootSectors = cell32(cells[3]);
  g.rootStart = cellNumber(cells[4]);
  g.reservedSectors = cell32(cells[5]);
  g.cluster0Start = cellNumber(cells[6]);
  g.firstFat = cellNumber(cells[7]);
  g.secondFat = cellNumber(cells[8]);
  g.endSector = cellNumber(cells[9]);
  g.kind = parseFileSystemName(cells[10]).value_or(FileSystemKind::Fat32);
  return {g, fromBootSector ? deep::GeometrySource::BootSector : deep::GeometrySource::Inferred};
}

// Which file system a folder belongs to: the log's own note of it, else
// the first file system with the folder's Cluster0Start.
std::uint32_t volumeOfItem(const RecoveryLog& log, std::size_t index, const std::vector<std::uint64_t>& bases) {
  // Example: with no extension and bases {2048, 90000}, an item with Cluster0Start 90000 is volume
  // 1, and one matching no base is volume 0.
  const LogExtension* e = log.extension ? &*log.extension : nullptr;
  if (e != nullptr && index < e->folderVolumes.size()) return e->folderVolumes[index];
  const auto it = std::ranges::find(bases, log.items[index].cluster0Start);
  return it == bases.end() ? 0 : static_cast<std::uint32_t>(it - bases.begin());
}

std::vector<std::uint64_t> fileSystemBases(const RecoveryLog& log) {
  std::vector<std::uint64_t> bases;
  // Column 6 is Cluster0Start, the value deep items carry.
  for (const auto& cells : log.fileSystems) bases.push_back(cellNumber(cells[6]));
  return bases;
}

std::vector<fat::FatVolume> fatVolumes(const RecoveryLog& log, const std::vector<deep::FoundFileSystem>& found,
                                       std::uint16_t oemCodePage) {
  std::vector<fat::FatVolume> volumes;
  const LogExtension* e = log.extension ? &*log.extension : nullptr;
  // Only the basic branch uses this; the extension's flag replaces it where present.
  const bool fat32 = log.search.workingFileSystem == "FAT32";
  if (log.deep()) {
    // Deep volumes are bounded by the larger of the disk's size and the searched range's end.
    const std::uint64_t limit = std::max(log.search.diskTotalSectors, log.search.lastSector);
    for (const auto& f : found) volumes.push_back(deep::volumeOf(f, limit));
  } else if (log.search.fileSystem == "FAT16" || log.search.fileSystem == "FAT32") {
    volumes.push_back({recordOf(log.search.partition), fat32, log.search.firstSector, log.search.lastSector});
  }
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    // The extension's bounds and FAT type win for each volume it lists; the code page is the
    // caller's for all.
    if (e != nullptr && i < e->fatVolumes.size()) {
      volumes[i].firstSector = e->fatVolumes[i].firstSector;
      volumes[i].endSector = e->fatVolumes[i].endSector;
      volumes[i].fat32 = e->fatVolumes[i].fat32;
    }
    volumes[i].oemCodePage = oemCodePage;
  }
  return volumes;
}

void restoreFat(basic::FatSearch& search, const RecoveryLog& log, std::vector<fat::FatVolume> volumes) {
  basic::FatSearch::ExtraClusters extra;
  std::vector<std::vector<std::uint64_t>> fragments;
  if (log.extension) {
    for (const auto& x : log.extension->extraClusters) {
      // Only clusters that lie in their volume: the listings turn them into sectors.
      if (x.volume >= volumes.size()) continue;
      auto& clusters = extra[{static_cast<results::VolumeIndex>(x.volume), x.folderId}];
      for (const auto c : x.clusters) {
        // clusterSector refuses clusters below 2 or beginning past the volume's end; the key is
        // kept even when every cluster is refused.
        if (volumes[x.volume].clusterSector(c)) clusters.push_back(c);
      }
    }
    fragments = log.extension->orphanFragments;
    // Never more fragment lists than volumes; fewer stay as they are.
    fragments.resize(std::min(fragments.size(), volumes.size()));
  }
  search.restore(std::move(volumes), std::move(extra), std::move(fragments), rebuildTree(log));
}

// The record number of the record at `sector`, through the MFT's extents.
std::uint64_t recordAt(const ondisk::MftLayout& mft, std::uint64_t sector) {
  for (std::size_t i = 0; i < mft.extents().size(); ++i) {
    const auto& e = mft.extents()[i];
    if (sector >= e.firstSector && sector - e.firstSector < e.sectors) {
      // Example: extentStart 100 and firstSector 5000 put sector 5006 at (100 + 6) / 2 = 53. A
      // sector in no extent gives 0.
      return (mft.extentStart(i) + (sector - e.firstSector)) / 2;
    }
  }
  return 0;
}

results::NtfsFileTable ntfsFiles(const RecoveryLog& log, const ondisk::MftLayout& mft) {
  results::NtfsFileTable files;
  const LogExtension* e = log.extension ? &*log.extension : nullptr;
  for (std::size_t i = 0; i < log.ntfsRows.size(); ++i) {
    const auto& cells = log.ntfsRows[i];
    results::NtfsFileRow row;
    const auto bar = cells[0].find('|');
    // The first cell must hold "parent|sector"; "5|123456|" gives parent 5 and sector 123456, and
    // a row missing either is skipped.
    if (bar == std::string::npos) continue;
    const auto parent = parseUnsigned(std::string_view(cells[0]).substr(0, bar));
    const auto rest = std::string_view(cells[0]).substr(bar + 1);
    const auto sector = parseUnsigned(rest.substr(0, rest.find('|')));
    if (!parent || !sector) continue;
    row.parent = *parent;
    row.sector = *sector;
    row.name = cells[1];
    // An empty size cell means no size; the creation time reads 0 when blank.
    if (!cells[2].empty()) row.size = parseUnsigned(cells[2]);
    row.creationTime = cellNumber(cells[3]);
    if (e != nullptr && i < e->ntfsRows.size()) {
      row.recordNumber = e->ntfsRows[i].recordNumber;
      row.parentSequence = e->ntfsRows[i].parentSequence;
      row.inUse = e->ntfsRows[i].inUse;
    } else {
      // Without the extension's row the record number comes from the sector through the MFT
      // extents, and parentSequence and inUse keep their defaults.
      row.recordNumber = recordAt(mft, row.sector);
    }
    files.add(std::move(row));
  }
  return files;
}

basic::NtfsGeometry ntfsGeometry(const RecoveryLog& log) {
  basic::NtfsGeometry geometry;
  geometry.record = recordOf(log.search.working);
  geometry.endSector = log.search.lastSector;
  if (const LogExtension* e = log.extension ? &*log.extension : nullptr) {
    // The extension replaces lastSector as the end and supplies the MFT extents, at most
    // kMaxMftExtents of them; without it the MFT layout stays default.
    geometry.endSector = e->ntfsEndSector;
    std::vector<ondisk::MftExtent> extents;
    for (const auto& x : e->mft) {
      if (extents.size() == ondisk::kMaxMftExtents) break;
      extents.push_back({x.firstSector, x.sectors, x.readable});
    }
    geometry.mft = ondisk::MftLayout(std::move(extents));
  }
  return geometry;
}

// Each item's parent item, from the depths alone: an item goes under the
// item its depth names counted from the item before it. Deeper than one
// below that item: its child all the same; a depth of 0 after Root (a
// second top-level item) goes under Root, where every folder is.
std::vector<std::size_t> parentItems(const RecoveryLog& log) {
  // Example: depths 0 (Root), 1 A, 2 B, 1 C, 0 D, 5 E put A, C and D under Root, B under A, and E
  // under D.
  std::vector<std::size_t> parents(log.items.size(), 0);
  std::vector<std::size_t> path{0};  // path[d]: the item at depth d on the way down to the last item
  for (std::size_t i = 1; i < log.items.size(); ++i) {
    // Depth is capped at one below the last item and raised to 1, so every item's parent is
    // already on the path.
    const std::size_t level = std::max<std::size_t>(std::min<std::size_t>(log.items[i].depth, path.size()), 1);
    parents[i] = path[level - 1];
    path.resize(level);
    path.push_back(i);
  }
  return parents;
}

// The items after Root in the order their folders were first inserted
// (the order listings show subfolders in), when the log says so and that
// order puts every parent before its children; else in pre-order.
std::vector<std::size_t> insertionOrder(const RecoveryLog& log, const std::vector<std::size_t>& parents) {
  const std::size_t n = log.items.size();
  std::vector<std::size_t> preorder;
  for (std::size_t i = 1; i < n; ++i) preorder.push_back(i);
  // Pre-order when the extension is missing, its order list does not match the items one for one,
  // or there is nothing after Root.
  if (!log.extension || log.extension->folderOrder.size() != n || n < 2) return preorder;
  constexpr std::size_t kFree = SIZE_MAX;
  std::vector<std::size_t> byRank(n - 1, kFree);
  for (std::size_t i = 1; i < n; ++i) {
    const std::uint64_t rank = log.extension->folderOrder[i];
    // A rank out of range or used twice falls back; n-1 distinct ranks below n-1 then fill every
    // slot.
    if (rank >= n - 1 || byRank[rank] != kFree) return preorder;
    byRank[rank] = i;
  }
  std::vector<bool> inserted(n, false);
  inserted[0] = true;
  for (const std::size_t i : byRank) {
    // A folder ranked before its parent falls back to pre-order.
    if (!inserted[parents[i]]) return preorder;
    inserted[i] = true;
  }
  return byRank;
}

}  // namespace

results::ResultTree rebuildTree(const RecoveryLog& log) {
  const std::size_t n = log.items.size();
  const auto parents = parentItems(log);
  const auto order = insertionOrder(log, parents);
  results::ResultTree tree;
  tree.setLoadingLog(true);
  const auto bases = fileSystemBases(log);
  // At least one slot, so Root has a place even in a log with no items.
  std::vector<results::NodeId> nodes(std::max<std::size_t>(n, 1), results::kNoNode);
  nodes[0] = tree.ensureRoot();
  for (const std::size_t i : order) {
    const LogTreeItem& item = log.items[i];
    results::FolderInsert insert;
    // Both orders insert a parent before its children, so its node is already set.
    insert.parent = nodes[parents[i]];
    insert.name = item.folder ? item.name : item.text;
    insert.selfId = item.selfId;
    insert.parentId = item.parentId;
    insert.date = item.date;
    insert.time = item.time;
    insert.deleted = item.deleted != 0;
    insert.cluster0Start = item.cluster0Start;
    // Clamped to UINT16_MAX before the cast.
    insert.volume = static_cast<results::VolumeIndex>(std::min<std::uint32_t>(volumeOfItem(log, i, bases), UINT16_MAX));
    nodes[i] = tree.insertFolder(insert);
  }
  tree.setLoadingLog(false);
  // The display order is the log's: its items are in pre-order.
  std::vector<std::vector<results::NodeId>> children(nodes.size());
  // Children are gathered in item order, which is pre-order; only nodes with two or more children
  // need reordering.
  for (std::size_t i = 1; i < n; ++i) children[parents[i]].push_back(nodes[i]);
  for (std::size_t i = 0; i < n; ++i) {
    if (children[i].size() > 1) tree.reorderChildren(nodes[i], std::move(children[i]));
  }
  return tree;
}

std::unique_ptr<basic::BasicSearch> restoreSearch(const RecoveryLog& log, const std::string& devicePath,
                                                  basic::SourceFactory sources, std::uint16_t oemCodePage) {
  // Null for a file system no search reads; restoreLoad reports that as NotSearchable.
  const auto kind = parseFileSystemName(log.search.fileSystem).value_or(FileSystemKind::Unknown);
  if (kind == FileSystemKind::Unknown) return nullptr;
  // No factory given: read from the matched device.
  if (!sources) sources = basic::deviceSourceFactory(devicePath);
  deep::DeepInput input;
  input.scan = {devicePath, kind, log.search.firstSector, log.search.lastSector, oemCodePage};
  if (kind == FileSystemKind::Ntfs) {
    // Geometry first: rows without the extension take their record number from its MFT layout.
    auto geometry = ntfsGeometry(log);
    auto files = ntfsFiles(log, geometry.mft);
    if (log.deep()) {
      auto search = std::make_unique<deep::DeepNtfsSearch>(input, std::move(sources));
      search->restore(std::move(geometry), rebuildTree(log), std::move(files));
      const bool inferred = log.extension && log.extension->ntfsInferred;
      // A missing extension or flag restores as Assumed.
      search->restoreGeometrySource(inferred ? deep::NtfsGeometrySource::Inferred : deep::NtfsGeometrySource::Assumed);
      return search;
    }
    auto search = std::make_unique<basic::NtfsSearch>(input.scan, std::move(sources));
    search->restore(std::move(geometry), rebuildTree(log), std::move(files));
    return search;
  }
  if (log.deep()) {
    std::vector<deep::FoundFileSystem> found;
    for (std::size_t i = 0; i < log.fileSystems.size(); ++i) {
      const LogExtension* e = log.extension ? &*log.extension : nullptr;
      // Without the extension's flag, a nonzero boot-sector cell counts as read from a boot
      // sector.
      const bool boot = e != nullptr && i < e->fatVolumes.size() ? e->fatVolumes[i].fromBootSector
                                                                  : cellNumber(log.fileSystems[i][0]) != 0;
      found.push_back(foundOf(log.fileSystems[i], boot));
    }
    auto search = std::make_unique<deep::DeepFatSearch>(input, std::move(sources));
    // fatVolumes reads found before it is moved into the search.
    restoreFat(*search, log, fatVolumes(log, found, oemCodePage));
    search->restoreFileSystems(std::move(found));
    return search;
  }
  auto search = std::make_unique<basic::FatSearch>(input.scan, std::move(sources));
  // Basic FAT has no found file systems; its one volume comes from the partition geometry.
  restoreFat(*search, log, fatVolumes(log, {}, oemCodePage));
  return search;
}

}  // namespace dravel::log
