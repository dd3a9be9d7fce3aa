#pragma once
// What a Deep Search of FAT file systems collects before it builds a tree:
// the boot sectors and the directory clusters found in the range, and the
// file systems they are found to belong to. Typed rows, in the order the
// scan found them; the text cells of the recovery log are made from them
// only there.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/FileSystemKind.h"
#include "fat/DirectoryClusters.h"

namespace dravel::deep {

// A FAT boot sector as found: its own sector and the geometry it states,
// every sector number absolute on the device.
struct FatBootRow {
  std::uint64_t sector = 0;
  std::uint32_t spf = 0;
  std::uint32_t spc = 0;
  std::uint32_t rootSectors = 0;      // FAT16: root entries ÷ 16; FAT32: 0
  std::uint64_t rootStart = 0;        // FAT16: first root sector; FAT32: root cluster
  std::uint32_t reservedSectors = 0;
  std::uint64_t cluster0Start = 0;    // cluster c begins at cluster0Start + c × spc
  std::uint64_t firstFat = 0;
  std::uint64_t secondFat = 0;
  std::uint64_t endSector = 0;        // sector + the volume's sector count: no directory of it lies past this
  FileSystemKind kind = FileSystemKind::Fat32;
};

// Which found file system a lost directory belongs to: not decided yet,
// none, or an index into the found file systems.
inline constexpr std::uint32_t kUndecided = std::numeric_limits<std::uint32_t>::max() - 1;
inline constexpr std::uint32_t kNoFileSystem = std::numeric_limits<std::uint32_t>::max();

// The first sector of a directory cluster: a sector that begins with "."
// and ".." entries.
// A directory cluster found by its "." and ".." entries (both words of
// their clusters: the type is not known yet).
struct LostDirectory : fat::DirectoryHit {
  std::uint32_t fileSystem = kUndecided;  // index into the found file systems, or kNoFileSystem
  std::uint64_t cluster0Start = 0;        // the found file system's, once assigned
};

enum class GeometrySource {
  BootSector,  // copied from a boot sector found in the range
  Inferred,    // worked out from two directory clusters; the FATs looked for later
};

// One file system the assignment found. An inferred one knows only its
// cluster size, where cluster 0 would begin and its type until the FATs are
// looked for; the other fields are 0 then.
struct FoundFileSystem {
  FatBootRow geometry;
  GeometrySource source = GeometrySource::Inferred;
};

// The twelve cells of a file-system row as the recovery log writes them:
// Sector, SPF, SPC, Root Sectors, Root Start, Reserve Sectors,
// Cluster0Start, firstFAT, secondFAT, TotalSectors, PartType, End Sector
// (not filled). An inferred row leaves empty what it does not know.
[[nodiscard]] std::array<std::string, 12> fileSystemCells(const FoundFileSystem& found);

}  // namespace dravel::deep
