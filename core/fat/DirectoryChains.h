#pragma once
// The chains of one file system's directories, each walked once per result:
// a folder's directory is read when the tree is built, whenever the folder
// is listed and when its children are named, and on a damaged FAT a chain
// that runs on to the volume's end would cost a directory's largest size at
// every one of those reads.

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <unordered_map>
#include <vector>

#include "ClusterChain.h"
#include "FatVolume.h"
#include "storage/SectorSource.h"

namespace dravel::fat {

class DirectoryChains {
 public:
  // The clusters of the directory that begins at `first`, in runs, as the
  // first FAT chains them, at most a directory's largest size. A walk cut
  // short by `stop` is handed out but not kept; so are walks once the kept
  // ones hold kMaxKeptRuns runs, which bounds the memory a hostile FAT costs.
  [[nodiscard]] std::vector<ClusterRun> runs(const FatVolume& volume, storage::SectorSource& source,
                                             std::uint64_t first, std::stop_token stop);

  static constexpr std::size_t kMaxKeptRuns = std::size_t{1} << 22;

 private:
  std::unordered_map<std::uint64_t, std::vector<ClusterRun>> m_runs;
  std::size_t m_keptRuns = 0;
};

}  // namespace dravel::fat
