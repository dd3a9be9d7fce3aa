#pragma once
// Reads a FAT directory sector by sector and hands out its entries with
// their display names; and, from the same reading, the names a directory
// gives its subfolders.

#include <stop_token>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "DirectoryChains.h"
#include "FatDirectoryEntry.h"
#include "FatVolume.h"
#include "storage/SectorSource.h"

namespace dravel::fat {

// The sectors of a directory in reading order: for the root (`folderId` 0)
// the fixed root area on FAT16 or the root cluster's chain on FAT32;
// otherwise the chain from `folderId`, at most a directory's largest size;
// then any sectors given to follow it. Only sectors inside the volume. The
// chain is followed as the sectors are asked for, so a directory that ends
// early costs no more than what was read of it; with `chains`, each part of
// a chain is followed once.
class DirectorySectors {
 public:
  DirectorySectors(const FatVolume& volume, storage::SectorSource& source, std::uint64_t folderId,
                   std::stop_token populationStop, DirectoryChains* chains = nullptr);
  // A directory at these sectors.
  explicit DirectorySectors(std::vector<std::uint64_t> sectors) : m_sectors(std::move(sectors)), m_complete(true) {}

  // Sectors read after the chain's (clusters of the directory it no longer reaches).
  void then(std::vector<std::uint64_t> sectors) { m_after = std::move(sectors); }

  // Sector `index` of the directory; nullopt past its end.
  [[nodiscard]] std::optional<std::uint64_t> at(std::size_t index);
  // Every sector, the whole chain followed.
  [[nodiscard]] std::vector<std::uint64_t> all();

 private:
  bool grow(std::uint64_t wanted);

  const FatVolume* m_volume = nullptr;
  storage::SectorSource* m_source = nullptr;
  std::uint64_t m_first = 0;
  std::stop_token m_stop;
  DirectoryChains* m_chains = nullptr;  // shared; else m_own
  DirectoryChains m_own;
  std::vector<std::uint64_t> m_sectors;
  std::vector<std::uint64_t> m_after;
  bool m_complete = false;
  std::uint64_t m_clustersTaken = 0;  // clusters whose sectors are in m_sectors
  std::size_t m_run = 0;              // where the next cluster lies in the walked runs
  std::uint64_t m_inRun = 0;
};

// The clusters of a directory's chain in runs, as far as it goes, at most a
// directory's largest size; none for the FAT16 root area.
[[nodiscard]] std::vector<ClusterRun> directoryChain(const FatVolume& volume, storage::SectorSource& source,
                                                     std::uint64_t folderId, std::stop_token populationStop,
                                                     DirectoryChains* chains = nullptr);

// Every sector of a directory (see DirectorySectors).
[[nodiscard]] std::vector<std::uint64_t> directorySectors(const FatVolume& volume, storage::SectorSource& source,
                                                          std::uint64_t folderId, std::stop_token populationStop);

enum class EndMarkerRule {
  EndsSector,     // the FAT16 root area when listing: later sectors are still read
  EndsDirectory,  // everywhere else
};

using EntryVisitor = std::function<void(const DirectoryEntry& entry, const std::string& name)>;

// Hands every subfolder and file entry whose name passes the name check to
// `visit` ("." / ".." and long-name pieces are not handed out); the Latin-1
// rule of the check applies to entries without a long name only. Reading
// ends at an unreadable sector (what was read stands), at an end marker as
// `rule` says, or when the population stop is raised (checked per entry).
// False when the population stop ended it.
bool readDirectoryEntries(storage::SectorSource& source, DirectorySectors& sectors, const FatVolume& volume,
                          EndMarkerRule rule, std::stop_token populationStop, const EntryVisitor& visit);
bool readDirectoryEntries(storage::SectorSource& source, const std::vector<std::uint64_t>& sectors,
                          const FatVolume& volume, EndMarkerRule rule, std::stop_token populationStop,
                          const EntryVisitor& visit);

struct FolderName {
  std::string name;
  bool deleted = false;
};

// The names the directory's subfolder entries give, by first cluster. A
// live entry wins over a deleted one naming the same cluster: a deleted
// folder's cluster is free to be reused by a folder made later. Otherwise a
// later entry replaces an earlier one. File entries name no folders.
[[nodiscard]] std::unordered_map<std::uint32_t, FolderName> subfolderNames(
    storage::SectorSource& source, DirectorySectors& sectors, const FatVolume& volume, EndMarkerRule rule,
    std::stop_token populationStop);
[[nodiscard]] std::unordered_map<std::uint32_t, FolderName> subfolderNames(
    storage::SectorSource& source, const std::vector<std::uint64_t>& sectors, const FatVolume& volume,
    EndMarkerRule rule, std::stop_token populationStop);

}  // namespace dravel::fat
