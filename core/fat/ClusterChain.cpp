/*
 * Walks a FAT cluster chain one cluster per next() call, asking FatTable::successor for each
 * following cluster, and records why the walk ended: no further cluster, the cluster cap, a
 * repeated cluster, a raised stop token, or a first value that is no cluster. ClusterSet backs the
 * loop guard as a linearly probed table of cluster numbers. chainClusters drains a chain into a
 * vector, and appendCluster folds cluster numbers into runs of consecutive ones.
 */
#include "ClusterChain.h"

#include <algorithm>
#include <utility>

namespace dravel::fat {

namespace {

constexpr std::size_t kFirstSetSlots = 64;

std::size_t slotOf(std::uint32_t cluster, std::size_t mask) {
  // Fibonacci hashing: consecutive clusters spread over the table.
  return static_cast<std::size_t>((std::uint64_t{cluster} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

bool ClusterSet::insert(std::uint32_t cluster) {
  // Slot value 0 means free, so cluster 0 lives in a flag; exchange returns the old flag, so only
  // the first insert of 0 returns true.
  if (cluster == 0) return !std::exchange(m_hasZero, true);
  // Grows before passing half full, and on the first insert (size 0) to 64 slots; the free slots
  // this keeps guarantee the probe below meets a 0 and stops.
  if (2 * (m_count + 1) > m_slots.size()) grow();
  const std::size_t mask = m_slots.size() - 1;
  // The size stays a power of two (64, then doubled), so `& mask` wraps the probe to slot 0.
  for (std::size_t i = slotOf(cluster, mask);; i = (i + 1) & mask) {
    if (m_slots[i] == cluster) return false;
    if (m_slots[i] == 0) {
      m_slots[i] = cluster;
      ++m_count;
      return true;
    }
  }
}

void ClusterSet::grow() {
  std::vector<std::uint32_t> old = std::exchange(m_slots, std::vector<std::uint32_t>(std::max(kFirstSetSlots, 2 * m_slots.size())));
  // Reinsertion counts each cluster again; it never grows again, since the old count stays under
  // half the new size.
  m_count = 0;
  for (const std::uint32_t cluster : old) {
    if (cluster != 0) (void)insert(cluster);
  }
}

ChainLimit directoryChainLimit(const FatVolume& volume) {
  const std::uint64_t clusterBytes = std::max<std::uint64_t>(volume.clusterBytes(), 1);
  return ChainLimit{std::max<std::uint64_t>(kMaxDirectoryBytes / clusterBytes, 1), true};
}

ClusterChain::ClusterChain(FatTable& table, std::uint64_t first, ChainLimit limit, std::stop_token stop)
    : m_table(table), m_limit(limit), m_stop(std::move(stop)) {
  // Without loop detection this cap is what bounds a looping chain.
  m_limit.maxClusters = std::min(m_limit.maxClusters, table.volume().clusterCount());
  if (first > UINT32_MAX || !table.volume().clusterSector(first)) {
    m_ended = ChainEnd::NotACluster;
  } else {
    m_pending = static_cast<std::uint32_t>(first);
  }
}

std::optional<std::uint32_t> ClusterChain::finish(ChainEnd end) {
  m_ended = end;
  m_end = end;
  m_pending.reset();
  return std::nullopt;
}

std::optional<std::uint32_t> ClusterChain::next() {
  // With no pending cluster, EndOfChain wins even at the cap: with maxClusters 3, a 3-cluster
  // chain ends as EndOfChain, and Limit means a fourth cluster was waiting.
  if (m_ended) return finish(*m_ended);
  if (!m_pending) return finish(ChainEnd::EndOfChain);
  if (m_count >= m_limit.maxClusters) return finish(ChainEnd::Limit);
  if (m_stop.stop_requested()) return finish(ChainEnd::Stopped);
  const std::uint32_t cluster = *m_pending;
  // Checked before counting, so the repeated cluster is never handed out.
  if (m_limit.detectLoops && !m_seen.insert(cluster)) return finish(ChainEnd::Loop);
  ++m_count;
  m_pending = m_table.successor(cluster);
  return cluster;
}

void appendCluster(std::vector<ClusterRun>& runs, std::uint64_t cluster) {
  // Runs {10, 2} hold 10 and 11; appending 12 gives {10, 3}, appending 20 starts {20, 1}.
  if (!runs.empty() && runs.back().first + runs.back().count == cluster) {
    ++runs.back().count;
  } else {
    runs.push_back({cluster, 1});
  }
}

std::vector<std::uint32_t> chainClusters(FatTable& table, std::uint64_t first, ChainLimit limit, std::stop_token stop,
                                         ChainEnd* end) {
  std::vector<std::uint32_t> clusters;
  ClusterChain chain(table, first, limit, std::move(stop));
  while (const auto cluster = chain.next()) clusters.push_back(*cluster);
  if (end != nullptr) *end = chain.end();
  return clusters;
}

}  // namespace dravel::fat
