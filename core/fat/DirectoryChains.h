#pragma once
// The chains of one file system's directories, followed only as far as
// they are read and each part once per result: a folder's directory is read
// when the tree is built, whenever the folder is listed and when its
// children are named, and on a damaged FAT a chain that runs on to the
// volume's end would otherwise cost a directory's largest size at every one
// of those reads, however early the directory ends.

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <unordered_map>
#include <vector>

#include "ClusterChain.h"
#include "FatVolume.h"
#include "storage/SectorSource.h"

namespace dravel::fat {

struct WalkedChain {
  std::vector<ClusterRun> runs;  // in chain order
  std::uint64_t clusters = 0;    // in the runs
  bool complete = false;         // the chain ends here (or at a directory's largest size)
};

class DirectoryChains {
 public:
  // The chain of the directory that begins at `first` (through the first
  // FAT), followed at least `clusters` clusters far unless it ends before.
  // A walk cut short by `stop` is handed out, marked complete, and not kept;
  // so are walks once the kept ones hold kMaxKeptRuns runs, which bounds
  // the memory a hostile FAT costs. The reference lasts until the next call.
  const WalkedChain& follow(const FatVolume& volume, storage::SectorSource& source, std::uint64_t first,
                            std::uint64_t clusters, std::stop_token stop);

  static constexpr std::size_t kMaxKeptRuns = std::size_t{1} << 22;
  // The first walk of a directory covers this many clusters: most
  // directories end in their first few.
  static constexpr std::uint64_t kFirstWalkClusters = 8;

 private:
  std::unordered_map<std::uint64_t, WalkedChain> m_walks;
  std::size_t m_keptRuns = 0;
  WalkedChain m_unkept;
};

}  // namespace dravel::fat
