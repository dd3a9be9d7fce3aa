#include "FatGeometry.h"

#include <algorithm>
#include <vector>

#include "fat/FatDirectoryReader.h"
#include "ondisk/Sector.h"

namespace dravel::deep {

namespace {

constexpr std::uint32_t kSearchBlockSectors = 256;
constexpr std::size_t kMaxFatCandidates = 4096;

bool beginsWithMediaBytes(std::span<const std::byte> sector) {
  return sector[0] == std::byte{0xF8} && sector[1] == std::byte{0xFF} && sector[2] == std::byte{0xFF};
}

// Sectors in [from, to) that begin with F8 FF FF, in order; unreadable
// blocks are passed over.
std::vector<std::uint64_t> mediaSectors(storage::SectorSource& source, std::uint64_t from, std::uint64_t to,
                                        ProgressSink& progress) {
  std::vector<std::uint64_t> found;
  std::vector<std::byte> block(std::size_t{kSearchBlockSectors} * kSectorSize);
  progress.total(to, from, to);
  for (std::uint64_t at = from; at < to && found.size() < kMaxFatCandidates;) {
    progress.position(at, at);
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kSearchBlockSectors, to - at));
    const auto bytes = std::span(block).first(std::size_t{count} * kSectorSize);
    if (source.read(at, count, bytes)) {
      for (std::uint32_t i = 0; i < count; ++i) {
        if (beginsWithMediaBytes(bytes.subspan(std::size_t{i} * kSectorSize, kSectorSize))) found.push_back(at + i);
      }
    }
    at += count;
  }
  return found;
}

std::uint64_t searchStart(std::uint64_t cluster0, FileSystemKind kind) {
  const std::uint64_t distance = kind == FileSystemKind::Fat32 ? kFat32FatSearchSectors : kFat16FatSearchSectors;
  return cluster0 > distance ? cluster0 - distance : kFatSearchFloor;
}

}  // namespace

void locateFats(storage::SectorSource& source, FoundFileSystem& found, ProgressSink& progress) {
  FatBootRow& g = found.geometry;
  const bool fat32 = g.kind == FileSystemKind::Fat32;
  const std::uint64_t dataStart = g.cluster0Start + 2ull * g.spc;
  // Where the FATs (and a FAT16 root) end: cluster 2.
  const std::uint64_t fatsEnd = fat32 ? dataStart : dataStart - std::min<std::uint64_t>(dataStart, kInferredFat16RootSectors);
  g.rootSectors = fat32 ? 0 : kInferredFat16RootSectors;
  g.rootStart = fat32 ? 2 : fatsEnd;
  const auto candidates = mediaSectors(source, searchStart(g.cluster0Start, g.kind), g.cluster0Start, progress);
  if (candidates.empty()) return;
  // Two FATs of SPF sectors each end at fatsEnd: second = first + SPF and
  // second + SPF = fatsEnd, so first = 2 × second − fatsEnd.
  for (const std::uint64_t second : candidates) {
    if (2 * second < fatsEnd || second >= fatsEnd) continue;
    const std::uint64_t first = 2 * second - fatsEnd;
    if (first < second && std::binary_search(candidates.begin(), candidates.end(), first)) {
      g.firstFat = first;
      g.secondFat = second;
      g.spf = static_cast<std::uint32_t>(std::min<std::uint64_t>(second - first, UINT32_MAX));
      return;
    }
  }
  g.firstFat = candidates[0];
  if (candidates.size() >= 2) {
    g.secondFat = candidates[1];
    g.spf = static_cast<std::uint32_t>(std::min<std::uint64_t>(g.secondFat - g.firstFat, UINT32_MAX));
  } else if (fatsEnd > g.firstFat) {
    // One FAT found: it may be either copy, and it can reach no further
    // than the data area.
    g.spf = static_cast<std::uint32_t>(std::min<std::uint64_t>(fatsEnd - g.firstFat, UINT32_MAX));
  }
}

fat::FatVolume volumeOf(const FoundFileSystem& found, std::uint64_t limit) {
  const FatBootRow& g = found.geometry;
  const bool fat32 = g.kind == FileSystemKind::Fat32;
  fat::FatVolume volume;
  volume.fat32 = fat32;
  auto& r = volume.record;
  r.spf = g.spf;
  r.spc = g.spc;
  r.rootSec = g.rootSectors == 0 && !fat32 ? kInferredFat16RootSectors : g.rootSectors;
  r.rootStartSec = g.rootStart == 0 ? 2 : g.rootStart;
  r.reserveSecStart = g.reservedSectors;
  r.cluster0Start = g.cluster0Start;
  r.firstFat = g.firstFat;
  r.secondFat = g.secondFat;
  const std::uint64_t dataStart = volume.dataStart();
  volume.firstSector = found.source == GeometrySource::BootSector ? g.sector : (g.firstFat != 0 ? g.firstFat : dataStart);
  // A boot sector states the volume's end; an inferred file system, or a
  // boot sector whose count is nonsense, reaches as far as can be read.
  const bool statedEnd = found.source == GeometrySource::BootSector && g.endSector > dataStart;
  volume.endSector = statedEnd ? std::min(g.endSector, std::max(limit, dataStart)) : std::max(limit, dataStart);
  return volume;
}

bool rootHoldsTwoFiles(storage::SectorSource& source, const fat::FatVolume& volume) {
  const auto sectors = fat::directorySectors(volume, source, 0, {});
  const auto rule = volume.fat32 ? fat::EndMarkerRule::EndsDirectory : fat::EndMarkerRule::EndsSector;
  int files = 0;
  fat::readDirectoryEntries(source, sectors, volume, rule, {},
                            [&files](const fat::DirectoryEntry& entry, const std::string& name) {
                              if (entry.kind == fat::EntryKind::File && !name.empty()) ++files;
                            });
  return files >= 2;
}

}  // namespace dravel::deep
