#pragma once
// The content of a FAT file: which clusters hold it (the chain in the first
// FAT, else in the second, else consecutive clusters from the first, as a
// deleted file's cleared chain leaves it), and the copy of those clusters
// cut at the file's size, or at what those clusters hold when the size
// claims more.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "ClusterChain.h"
#include "FatVolume.h"
#include "results/ContentLocator.h"
#include "results/RecoveredResult.h"
#include "storage/SectorSource.h"

namespace dravel::fat {

enum class ClusterSource { FirstFat, SecondFat, Consecutive };

struct FileClusters {
  ClusterSource from = ClusterSource::Consecutive;
  std::vector<ClusterRun> runs;  // consecutive clusters joined
};

// The clusters of a file that starts at `first` and needs `needed`
// clusters: a FAT's chain that holds exactly `needed` clusters (a longer
// one, or one that loops, is given up after `needed` + 1); else a chain that
// ends with an end-of-chain mark before that (the size claims more than the
// file holds); else consecutive clusters from `first`, as a deleted file's
// cleared chain leaves it. Consecutive clusters stop at the volume's end, so
// they may be fewer than `needed` (none when `first` is no cluster of the
// volume).
// `stop` ends a long walk early (the result is then not to be used).
[[nodiscard]] FileClusters fileClusters(const FatVolume& volume, storage::SectorSource& source, std::uint64_t first,
                                        std::uint64_t needed, std::stop_token stop = {});

// Writes the content the locator names (first cluster and size); a size of
// 0 writes nothing. A size beyond what the file's clusters hold is written
// up to that and reported truncated.
[[nodiscard]] results::WriteResult writeFatFile(const FatVolume& volume, storage::SectorSource& source,
                                                const results::FatFileLocator& file, results::ContentOutput& out,
                                                const results::WriteControl& control);

}  // namespace dravel::fat
