#include "FatContent.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ClusterChain.h"
#include "results/ContentCopy.h"

namespace dravel::fat {

namespace {

// A chain longer than this shows the gathering line while it is followed.
constexpr std::uint64_t kGatheringClusters = 4096;

// The smallest entry values that mark a chain's end (FAT32: in the low 28
// bits). Other entries that name no cluster (free, bad) end a walk too, but
// say nothing about where the file ends.
constexpr std::uint32_t kFat16EndMark = 0xFFF8;
constexpr std::uint32_t kFat32EndMark = 0x0FFFFFF8;

struct WalkedChain {
  std::vector<ClusterRun> runs;
  std::uint64_t clusters = 0;
  bool endMarked = false;  // the last cluster's entry is an end-of-chain mark
};

// The chain from `first` in the FAT at `fatStart`, given up past `needed`
// clusters (a chain that loops never ends by itself); nullopt when it was
// given up, stopped, or there is no such FAT or cluster.
std::optional<WalkedChain> walkChain(const FatVolume& volume, storage::SectorSource& source, std::uint64_t fatStart,
                                     std::uint64_t first, std::uint64_t needed, std::stop_token stop) {
  if (fatStart == 0) return std::nullopt;
  FatTable fat(volume, source, fatStart);
  ClusterChain chain(fat, first, ChainLimit{needed == UINT64_MAX ? needed : needed + 1, false}, std::move(stop));
  WalkedChain walked;
  std::uint32_t last = 0;
  while (const auto cluster = chain.next()) {
    appendCluster(walked.runs, *cluster);
    last = *cluster;
  }
  if (chain.end() != ChainEnd::EndOfChain || chain.handedOut() > needed) return std::nullopt;
  walked.clusters = chain.handedOut();
  const auto entry = fat.entry(last);
  walked.endMarked = entry && (volume.fat32 ? (*entry & 0x0FFFFFFF) >= kFat32EndMark : *entry >= kFat16EndMark);
  return walked;
}

}  // namespace

FileClusters fileClusters(const FatVolume& volume, storage::SectorSource& source, std::uint64_t first,
                          std::uint64_t needed, std::stop_token stop) {
  std::optional<FileClusters> marked;  // a chain that ends with its mark before the size is reached
  const std::array<std::pair<std::uint64_t, ClusterSource>, 2> fats{
      {{volume.record.firstFat, ClusterSource::FirstFat}, {volume.record.secondFat, ClusterSource::SecondFat}}};
  for (const auto& [fatStart, from] : fats) {
    if (from == ClusterSource::SecondFat && fatStart == volume.record.firstFat) break;
    // Bounded by the volume's cluster count, whatever `needed` says.
    auto chain = walkChain(volume, source, fatStart, first, needed, stop);
    if (!chain) continue;
    if (chain->clusters == needed) return {from, std::move(chain->runs)};
    if (chain->endMarked && !marked) marked = FileClusters{from, std::move(chain->runs)};
  }
  // A size beyond a chain that ends properly claims more than the file holds.
  if (marked) return std::move(*marked);
  // Consecutive clusters end with the volume: nothing past it belongs to the file.
  const std::uint64_t endValid = kFirstDataCluster + volume.clusterCount();
  if (first < kFirstDataCluster || first >= endValid || needed == 0) return {ClusterSource::Consecutive, {}};
  return {ClusterSource::Consecutive, {{first, std::min(needed, endValid - first)}}};
}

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
  std::uint64_t held = 0;  // clusters, at most the volume's
  for (const ClusterRun& run : clusters.runs) held += run.count;
  const std::uint64_t length = held > file.size / clusterBytes ? file.size : held * clusterBytes;
  results::ContentCopier copier(source, out, control, length,
                                {volume.firstSector, volume.endSector, volume.record.spc});
  for (const ClusterRun& run : clusters.runs) {
    // Every run lies inside the volume: a chain names only its clusters, and
    // consecutive clusters stop at its end.
    const auto sector = volume.clusterSector(run.first);
    if (!sector || !copier.sectors(*sector, run.count * volume.record.spc)) break;
  }
  results::WriteResult result = copier.finish();
  result.truncated = length < file.size;
  return result;
}

}  // namespace dravel::fat
