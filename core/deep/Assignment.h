#pragma once
// Which file system each lost directory belongs to, and which file systems
// the range holds: first the boot sectors found (a directory whose cluster
// lies where the boot sector's geometry puts it belongs to it), then pairs
// of directories that agree on a cluster size and a cluster 0 (a file
// system whose boot sector is gone).
//
// The pair pass is the rule "take the first undecided directory, pair it
// with the first later undecided directory that fits, and let every
// directory that fits the same geometry join"; it is answered from an index
// of the directories by where their cluster 0 would lie for each cluster
// size, so a hundred thousand directories take well under a second.

#include <vector>

#include "DeepTables.h"
#include "common/ScanContext.h"

namespace dravel::deep {

// The cluster sizes a FAT volume may have, in sectors.
inline constexpr std::array<std::uint32_t, 8> kClusterSizes{1, 2, 4, 8, 16, 32, 64, 128};
// A group whose largest cluster is above this cannot be FAT16.
inline constexpr std::uint32_t kLargestFat16Cluster = 0x10000;

// Decides every directory (an index into the result, or kNoFileSystem) and
// returns the file systems found, in the order found. `directories` must be
// in ascending sector order, as the scan finds them. `chosen` is the type an
// inferred file system takes (FAT32 when its clusters are too many for
// FAT16). Progress: the share of decided directories.
[[nodiscard]] std::vector<FoundFileSystem> assignFileSystems(const std::vector<FatBootRow>& boots,
                                                             std::vector<LostDirectory>& directories,
                                                             FileSystemKind chosen, ProgressSink& progress);

}  // namespace dravel::deep
