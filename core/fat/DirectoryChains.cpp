#include "DirectoryChains.h"

#include <algorithm>

namespace dravel::fat {

const WalkedChain& DirectoryChains::follow(const FatVolume& volume, storage::SectorSource& source,
                                           std::uint64_t first, std::uint64_t clusters, std::stop_token stop) {
  const auto kept = m_walks.find(first);
  if (kept != m_walks.end() && (kept->second.complete || kept->second.clusters >= clusters)) return kept->second;
  // Walked again from the start, twice as far each time: the walks of one
  // directory cost at most twice what its reading needs, and the loop guard
  // stays the iterator's own.
  const std::uint64_t largest = std::min(directoryChainLimit(volume).maxClusters, volume.clusterCount());
  const std::uint64_t before = kept != m_walks.end() ? kept->second.clusters : 0;
  const std::uint64_t target = std::min(largest, std::max({clusters, 2 * before, kFirstWalkClusters}));
  FatTable fat(volume, source, volume.record.firstFat);
  ClusterChain chain(fat, first, ChainLimit{target, true}, std::move(stop));
  WalkedChain walked;
  while (const auto cluster = chain.next()) appendCluster(walked.runs, *cluster);
  walked.clusters = chain.handedOut();
  walked.complete = chain.end() != ChainEnd::Limit || target >= largest;
  const std::size_t keptBefore = kept != m_walks.end() ? kept->second.runs.size() : 0;
  if (chain.end() == ChainEnd::Stopped || walked.runs.size() > kMaxKeptRuns - (m_keptRuns - keptBefore)) {
    if (chain.end() == ChainEnd::Stopped) walked.complete = true;
    m_unkept = std::move(walked);
    return m_unkept;
  }
  m_keptRuns = m_keptRuns - keptBefore + walked.runs.size();
  return m_walks[first] = std::move(walked);
}

}  // namespace dravel::fat
