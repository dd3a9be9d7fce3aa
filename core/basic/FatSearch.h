#pragma once
// FAT16 and FAT32 results: the folder tree of one or more FAT file systems
// built from their directory clusters, with the names their root and parent
// directories give, and the listings and contents of one folder at a time.
//
// The tree building takes a geometry found anywhere (a boot sector, the
// parameter search, or inferred from directory clusters alone) and the
// directory clusters found for it; every file system of a result has its
// own volume index, which its folders and files carry, so listings always
// read a folder with the geometry of the file system it belongs to. Basic
// Search builds one file system; a Deep Search builds each one it finds.

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "BasicSearch.h"
#include "common/Expected.h"
#include "fat/DirectoryClusters.h"
#include "fat/FatDirectoryReader.h"
#include "fat/FatVolume.h"
#include "results/FolderTable.h"

namespace dravel::basic {

// What the block scan of a volume found: the first sectors of its
// directories, and the other sectors that hold directory entries (the
// later clusters of directories, which a deleted directory's cleared chain
// no longer reaches).
struct FatScanFindings {
  std::vector<fat::DirectoryHit> directories;
  std::vector<std::uint64_t> entrySectors;
};

// Why no geometry: stopped during the parameter search, or not found (with
// where and why the boot sector gave none).
struct GeometryFailure {
  ScanEnd end = ScanEnd::NoGeometry;
  std::string why;
};

// The geometry of the FAT file system of `range`: from its boot sector,
// else from its data (the parameter search, whose stage it reports first).
[[nodiscard]] Expected<fat::FatVolume, GeometryFailure> findFatGeometry(storage::SectorSource& source,
                                                                        FileSystemKind kind,
                                                                        storage::SectorRange range,
                                                                        ScanContext& context, ScanProgress& progress);

class FatSearch : public BasicSearch {
 public:
  struct VolumeDirectories;  // FatTreeBuild.cpp

  FatSearch(ScanInput input, SourceFactory sources);

  [[nodiscard]] std::uint64_t rootId() const override { return results::kFatRootId; }

  // The file systems of the result, by volume index; read after run().
  [[nodiscard]] const std::vector<fat::FatVolume>& volumes() const { return m_volumes; }
  // The first one, or nullopt before a run or when none was found.
  [[nodiscard]] std::optional<fat::FatVolume> volume() const {
    return m_volumes.empty() ? std::nullopt : std::optional(m_volumes.front());
  }

  // What listings need beside the volumes and the tree: the later clusters
  // of directories whose chain no longer reaches them, and the sectors
  // listed in the orphan folder. A recovery log keeps them.
  using ExtraClusters = std::unordered_map<results::FolderKey, std::vector<std::uint32_t>, results::FolderKeyHash>;
  [[nodiscard]] const ExtraClusters& extraClusters() const { return m_extraClusters; }
  [[nodiscard]] const std::vector<std::vector<std::uint64_t>>& orphanFragments() const { return m_orphanFragments; }

  // A result loaded instead of scanned: listings and contents then read the
  // medium exactly as after the scan that made it. Call before the result
  // is shared with another thread.
  void restore(std::vector<fat::FatVolume> volumes, ExtraClusters extraClusters,
               std::vector<std::vector<std::uint64_t>> orphanFragments, results::ResultTree tree);

 protected:
  ScanOutcome scanAndBuild(ScanContext& context, ScanProgress& progress) override;
  void nameChildren(results::NodeId node, std::stop_token populationStop, ListingSink* sink) override;
  void listFiles(results::NodeId node, std::stop_token populationStop, ListingSink& sink) override;
  results::WriteResult writeFile(const results::ContentRow& row, results::ContentOutput& out,
                                 const results::WriteControl& control) override;
  [[nodiscard]] results::Timestamp folderTime(const results::FolderRecord& record) const override;

  // Adds a file system to the result and builds its folders into the tree:
  // `findings` are its directory clusters in the order found (and the
  // sectors elsewhere that hold entries); the first file system also brings
  // the orphan folder. Every found directory is read once: the entries of
  // the root and of the parents name the folders, and a live entry of a
  // found directory places a folder whose ".." is corrupt. Polls the stop
  // between directories (the folders not reached keep provisional names
  // until their parents are listed).
  void addVolume(storage::SectorSource& source, const fat::FatVolume& volume, const FatScanFindings& findings,
                 ScanContext& context, ScanProgress& progress);

  // An empty result: no file system, no folder, provisional names from 1.
  void clearVolumes();

  // The directory clusters of `volume`'s data area and the other sectors
  // that hold directory entries, read in large blocks.
  [[nodiscard]] ScanEnd scanDirectories(storage::SectorSource& source, const fat::FatVolume& volume,
                                        FatScanFindings& findings, ScanContext& context, ScanProgress& progress);

 private:

  // FatTreeBuild.cpp
  VolumeDirectories readDirectories(storage::SectorSource& source, results::VolumeIndex index,
                                    const std::vector<fat::DirectoryHit>& directories, ScanContext& context,
                                    ScanProgress& progress) const;
  void placeFragments(storage::SectorSource& source, results::VolumeIndex index, const FatScanFindings& findings,
                      const VolumeDirectories& directories);
  void settleParents(results::FolderTable& table, const VolumeDirectories& directories) const;

  // FatSearch.cpp
  void nameChildrenOf(storage::SectorSource& source, results::NodeId node, results::VolumeIndex index,
                      std::stop_token populationStop, ListingSink* sink);
  void listVolumeFiles(storage::SectorSource& source, results::VolumeIndex index, std::uint64_t folderId,
                       std::stop_token populationStop, ListingSink& sink);
  void listOrphanFragments(storage::SectorSource& source, std::stop_token populationStop, ListingSink& sink);
  void listEntries(storage::SectorSource& source, results::VolumeIndex index, fat::DirectorySectors& sectors,
                   fat::EndMarkerRule rule, std::stop_token populationStop, ListingSink& sink);
  // A directory's sectors through its chain, then those of the clusters tied
  // to it after the scan (a deleted directory's later clusters).
  [[nodiscard]] fat::DirectorySectors directorySectorsOf(storage::SectorSource& source, results::VolumeIndex index,
                                                         std::uint64_t folderId, std::stop_token stop) const;

  std::vector<fat::FatVolume> m_volumes;
  // Later clusters of directories whose chain no longer reaches them.
  ExtraClusters m_extraClusters;
  // Per volume: the sectors of the directory clusters tied to no directory,
  // in cluster order, listed in the orphan folder.
  std::vector<std::vector<std::uint64_t>> m_orphanFragments;
  // Per volume: each directory's chain, followed once per result (readers
  // that change nothing else fill it).
  mutable std::unordered_map<results::VolumeIndex, fat::DirectoryChains> m_directoryChains;
  // Provisional folder names count on across the file systems of a result,
  // so that two file systems' orphans never share a name (and a path).
  std::uint64_t m_nextFolderNumber = 1;
};

[[nodiscard]] std::unique_ptr<BasicSearch> makeFatSearch(const ScanInput& input, SourceFactory sources);

}  // namespace dravel::basic
