#pragma once
// The one walk along a FAT cluster chain. Every user (a directory's
// sectors, a file's clusters) takes the same end rule (FatTable::successor),
// the same loop guard and the same stop: a chain on a damaged disk may loop,
// run into another file's clusters or run to the volume's end, and must
// cost no more than its limit.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "FatTable.h"

namespace dravel::fat {

enum class ChainEnd {
  EndOfChain,  // an entry that names no further cluster (end mark, free, bad, outside), or an unreadable FAT sector
  Limit,       // `maxClusters` clusters were handed out and the chain went on
  Loop,        // the next cluster was handed out before
  Stopped,     // the stop token was raised
  NotACluster, // the first cluster is not a cluster of the volume
};

struct ChainLimit {
  std::uint64_t maxClusters = UINT64_MAX;  // further capped at the volume's cluster count
  // Remember every cluster handed out and end where the chain comes back.
  // Directories need it (a looping directory would list its entries again
  // and again); a file's walk is bounded by its size instead.
  bool detectLoops = true;
};

// A directory holds at most 65,536 entries of 32 bytes: a chain longer than
// that is not a directory's, whatever its FAT says.
inline constexpr std::uint64_t kMaxDirectoryBytes = 65536ull * 32;
[[nodiscard]] ChainLimit directoryChainLimit(const FatVolume& volume);

// The clusters a chain has handed out, for its loop guard: open addressing
// in one flat table that doubles at half full. A directory's walk can take
// thousands of clusters and a damaged FAT gives every directory such a walk,
// so a node per cluster would cost more than the walk itself.
class ClusterSet {
 public:
  // False when `cluster` was in the set already.
  bool insert(std::uint32_t cluster);

 private:
  void grow();
  std::vector<std::uint32_t> m_slots;  // 0: free (no chain hands out cluster 0)
  std::size_t m_count = 0;
  bool m_hasZero = false;
};

class ClusterChain {
 public:
  ClusterChain(FatTable& table, std::uint64_t first, ChainLimit limit, std::stop_token stop = {});

  // The next cluster of the chain (the first one first); nullopt once the
  // chain has ended, and end() says why.
  [[nodiscard]] std::optional<std::uint32_t> next();
  [[nodiscard]] ChainEnd end() const { return m_end; }
  [[nodiscard]] std::uint64_t handedOut() const { return m_count; }

 private:
  std::optional<std::uint32_t> finish(ChainEnd end);

  FatTable& m_table;
  ChainLimit m_limit;
  std::stop_token m_stop;
  std::optional<std::uint32_t> m_pending;  // the cluster next() hands out next
  std::optional<ChainEnd> m_ended;
  ChainEnd m_end = ChainEnd::EndOfChain;
  std::uint64_t m_count = 0;
  ClusterSet m_seen;
};

// Consecutive clusters of a chain, joined.
struct ClusterRun {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

// Adds `cluster` to the runs, joining it to the last one when it follows it.
void appendCluster(std::vector<ClusterRun>& runs, std::uint64_t cluster);

// Every cluster of the chain from `first`, as far as it goes.
[[nodiscard]] std::vector<std::uint32_t> chainClusters(FatTable& table, std::uint64_t first, ChainLimit limit,
                                                       std::stop_token stop = {}, ChainEnd* end = nullptr);

}  // namespace dravel::fat
