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
#include <vector>

#include "BasicSearch.h"
#include "common/Expected.h"
#include "fat/DirectoryChains.h"
#include "fat/DirectoryClusters.h"
#include "fat/FatVolume.h"
#include "results/FolderTable.h"

namespace dravel::basic {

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
  FatSearch(ScanInput input, SourceFactory sources);

  [[nodiscard]] std::uint64_t rootId() const override { return results::kFatRootId; }

  // The file systems of the result, by volume index; read after run().
  [[nodiscard]] const std::vector<fat::FatVolume>& volumes() const { return m_volumes; }
  // The first one, or nullopt before a run or when none was found.
  [[nodiscard]] std::optional<fat::FatVolume> volume() const {
    return m_volumes.empty() ? std::nullopt : std::optional(m_volumes.front());
  }

 protected:
  ScanOutcome scanAndBuild(ScanContext& context, ScanProgress& progress) override;
  void nameChildren(results::NodeId node, std::stop_token populationStop, ListingSink* sink) override;
  void listFiles(results::NodeId node, std::stop_token populationStop, ListingSink& sink) override;
  results::WriteResult writeFile(const results::ContentRow& row, results::ContentOutput& out,
                                 const results::WriteControl& control) override;
  [[nodiscard]] results::Timestamp folderTime(const results::FolderRecord& record) const override;

  // Adds a file system to the result and builds its folders into the tree:
  // `directories` are its directory clusters, in the order found; the first
  // file system also brings the orphan folder. Its names come from its root
  // directory and, by expanding every folder once, from the parents'
  // directories. Polls the stop between folders.
  void addVolume(storage::SectorSource& source, const fat::FatVolume& volume,
                 const std::vector<fat::DirectoryHit>& directories, ScanContext& context, ScanProgress& progress);

  // The directory clusters of `volume`'s data area, read in large blocks.
  [[nodiscard]] ScanEnd scanDirectories(storage::SectorSource& source, const fat::FatVolume& volume,
                                        std::vector<fat::DirectoryHit>& directories, ScanContext& context,
                                        ScanProgress& progress);

 private:
  void nameRootLevelRows(storage::SectorSource& source, results::VolumeIndex index, results::FolderTable& table);
  void expandFolders(storage::SectorSource& source, results::VolumeIndex index, ScanContext& context,
                     ScanProgress& progress);
  void nameChildrenOf(storage::SectorSource& source, results::NodeId node, results::VolumeIndex index,
                      std::stop_token populationStop, ListingSink* sink);
  void listVolumeFiles(storage::SectorSource& source, results::VolumeIndex index, std::uint64_t folderId,
                       std::stop_token populationStop, ListingSink& sink);

  std::vector<fat::FatVolume> m_volumes;
  std::vector<fat::DirectoryChains> m_directoryChains;  // by volume index, as m_volumes
};

[[nodiscard]] std::unique_ptr<BasicSearch> makeFatSearch(const ScanInput& input, SourceFactory sources);

}  // namespace dravel::basic
