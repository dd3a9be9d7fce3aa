#pragma once
// From a found file system to the geometry its folders are read with: a
// boot sector's values as they stand; for a file system inferred from its
// directories, the FATs looked for in front of its data area, and its root
// where FAT's layout puts it. And the check that lets a lone boot sector
// stand for a file system when no directory cluster was found.

#include <cstdint>

#include "DeepTables.h"
#include "common/ScanContext.h"
#include "fat/FatVolume.h"
#include "storage/SectorSource.h"

namespace dravel::deep {

// How far in front of cluster 0 an inferred file system's FATs are looked
// for: FAT16 FATs are small, FAT32 FATs grow with the volume.
inline constexpr std::uint64_t kFat16FatSearchSectors = 550;
inline constexpr std::uint64_t kFat32FatSearchSectors = 30'000;
// Where the search starts when cluster 0 lies closer to the disk's start.
inline constexpr std::uint64_t kFatSearchFloor = 63;
// An inferred FAT16 root holds the usual 512 entries, just before cluster 2.
inline constexpr std::uint32_t kInferredFat16RootSectors = 32;

// Looks for the FATs of an inferred file system: sectors beginning with the
// media bytes F8 FF FF in front of its cluster 0. The pair of them whose
// distance is the FAT size that ends the second FAT (and a FAT16 root)
// exactly at cluster 2 is taken; failing that, the first two found; with
// only one, it is taken as the only FAT and reaches up to the data area.
// Fills firstFat, secondFat, spf, and the root's place. Bounded work (at
// most the search distance), so it is not cut short by a stop.
void locateFats(storage::SectorSource& source, FoundFileSystem& found, ProgressSink& progress);

// The geometry the directory reading and the content writers use. `limit`
// is one past the last sector any cluster may lie before (the device's or
// the range's end), used when the file system does not state its size.
[[nodiscard]] fat::FatVolume volumeOf(const FoundFileSystem& found, std::uint64_t limit);

// True when the root directory the volume describes holds at least two
// named file entries (no folders, no "." entries, no long-name pieces).
[[nodiscard]] bool rootHoldsTwoFiles(storage::SectorSource& source, const fat::FatVolume& volume);

}  // namespace dravel::deep
