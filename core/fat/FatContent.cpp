#include "FatContent.h"

#include <algorithm>
#include <optional>

#include "ClusterChain.h"
#include "results/ContentCopy.h"

namespace dravel::fat {

namespace {

// A chain longer than this shows the gathering line while it is followed.
constexpr std::uint64_t kGatheringClusters = 4096;

void appendCluster(std::vector<ClusterRun>& runs, std::uint64_t cluster) {
  if (!runs.empty() && runs.back().first + runs.back().count == cluster) {
    ++runs.back().count;
  } else {
    runs.push_back({cluster, 1});
  }
}

// The chain from `first` in the FAT at `fatStart` when it holds exactly
// `needed` clusters.
std::optional<std::vector<ClusterRun>> exactChain(const FatVolume& volume, storage::SectorSource& source,
                                                  std::uint64_t fatStart, std::uint64_t first, std::uint64_t needed,
                                                  std::stop_token stop) {
  FatTable fat(volume, source, fatStart);
  if (fatStart == 0) return std::nullopt;
  // Bounded by needed + 1 clusters: a chain that loops never ends by itself.
  ClusterChain chain(fat, first, ChainLimit{needed == UINT64_MAX ? needed : needed + 1, false}, std::move(stop));
  std::vector<ClusterRun> runs;
  while (const auto cluster = chain.next()) appendCluster(runs, *cluster);
  if (chain.end() != ChainEnd::EndOfChain || chain.handedOut() != needed) return std::nullopt;
  return runs;
}

}  // namespace

FileClusters fileClusters(const FatVolume& volume, storage::SectorSource& source, std::uint64_t first,
                          std::uint64_t needed, std::stop_token stop) {
  if (auto chain = exactChain(volume, source, volume.record.firstFat, first, needed, stop)) {
    return {ClusterSource::FirstFat, std::move(*chain)};
  }
  if (volume.record.secondFat != volume.record.firstFat) {
    if (auto chain = exactChain(volume, source, volume.record.secondFat, first, needed, stop)) {
      return {ClusterSource::SecondFat, std::move(*chain)};
    }
  }
  return {ClusterSource::Consecutive, {{first, needed}}};
}

namespace {

// A run as sectors of the volume. Clusters that are not clusters of the
// volume (a first cluster below 2, or past its end) hold nothing of the
// file that could be read: zeros.
bool copyRun(const FatVolume& volume, results::ContentCopier& copier, const ClusterRun& run) {
  const std::uint64_t spc = volume.record.spc;
  const std::uint64_t endValid = kFirstDataCluster + volume.clusterCount();
  const std::uint64_t valid =
      run.first < kFirstDataCluster || run.first >= endValid ? 0 : std::min(run.count, endValid - run.first);
  if (valid > 0 && !copier.sectors(*volume.clusterSector(run.first), valid * spc)) return false;
  if (valid == run.count) return true;
  const std::uint64_t clusterBytes = volume.clusterBytes();
  const std::uint64_t rest = run.count - valid;
  return copier.zeros(rest > UINT64_MAX / clusterBytes ? UINT64_MAX : rest * clusterBytes, true);
}

}  // namespace

results::WriteResult writeFatFile(const FatVolume& volume, storage::SectorSource& source,
                                  const results::FatFileLocator& file, results::ContentOutput& out,
                                  const results::WriteControl& control) {
  // An empty file has no clusters; its first cluster is usually 0.
  if (file.size == 0 || volume.record.spc == 0) return {};
  const std::uint64_t clusterBytes = volume.clusterBytes();
  const std::uint64_t needed = file.size / clusterBytes + (file.size % clusterBytes != 0 ? 1 : 0);
  const bool longChain = needed > kGatheringClusters && control.gathering;
  if (longChain) control.gathering(true);
  const FileClusters clusters = fileClusters(volume, source, file.firstCluster, needed, control.abort);
  if (longChain) control.gathering(false);
  results::ContentCopier copier(source, out, control, file.size,
                                {volume.firstSector, volume.endSector, volume.record.spc});
  for (const ClusterRun& run : clusters.runs) {
    if (!copyRun(volume, copier, run)) break;
  }
  return copier.finish();
}

}  // namespace dravel::fat
