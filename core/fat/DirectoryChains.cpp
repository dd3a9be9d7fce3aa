#include "DirectoryChains.h"

namespace dravel::fat {

std::vector<ClusterRun> DirectoryChains::runs(const FatVolume& volume, storage::SectorSource& source,
                                              std::uint64_t first, std::stop_token stop) {
  if (const auto it = m_runs.find(first); it != m_runs.end()) return it->second;
  FatTable fat(volume, source, volume.record.firstFat);
  ClusterChain chain(fat, first, directoryChainLimit(volume), std::move(stop));
  std::vector<ClusterRun> runs;
  while (const auto cluster = chain.next()) appendCluster(runs, *cluster);
  if (chain.end() != ChainEnd::Stopped && runs.size() <= kMaxKeptRuns - m_keptRuns) {
    m_keptRuns += runs.size();
    m_runs.emplace(first, runs);
  }
  return runs;
}

}  // namespace dravel::fat
