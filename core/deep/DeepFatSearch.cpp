#include "DeepFatSearch.h"

#include <algorithm>
#include <array>

#include "Assignment.h"
#include "FatGeometry.h"
#include "FatSectorScan.h"
#include "fat/DirectoryClusters.h"

namespace dravel::deep {

namespace {

// The scan reads 512 KiB at a time.
constexpr std::uint32_t kScanBlockSectors = 1024;
// Each file system's tree building walks the whole tree once; a hostile
// medium that yields thousands of "file systems" is cut off here (their
// directories are not shown).
constexpr std::size_t kMaxFileSystems = 256;
// Later sectors of directories kept for tying to deleted directories: four
// million (2 GiB of directories) is far beyond any real removable medium's.
constexpr std::size_t kMaxEntrySectors = 4'000'000;

fat::DirectoryHit hitOf(const LostDirectory& d, const fat::FatVolume& volume) {
  fat::DirectoryHit hit = d;
  // A FAT32 ".." may name the root by its cluster rather than by 0.
  if (volume.fat32 && d.parent == volume.rootCluster()) hit.parent = 0;
  return hit;
}

}  // namespace

basic::ScanOutcome DeepFatSearch::scanAndBuild(ScanContext& context, basic::ScanProgress& progress) {
  clearVolumes();
  m_found.clear();
  const auto source = openSource();
  if (!source) return basic::ScanOutcome::endedWith(ScanEnd::DeviceUnavailable);
  const storage::SectorRange range{input().firstSector, input().endSector};
  // Clusters may lie anywhere on the medium, also past the range scanned.
  const std::uint64_t limit = source->sectorCount() != 0 ? source->sectorCount() : range.end;

  std::vector<FatBootRow> boots;
  std::vector<LostDirectory> directories;
  progress.stage(basic::ScanStage::Scanning);
  progress.total(range.end, range.first, range.end);
  std::vector<std::uint64_t> entrySectors;
  FatSectorCandidates candidates(boots, directories);
  fat::DirectorySectorCandidates laterSectors(entrySectors, kMaxEntrySectors);
  const std::array<storage::BlockVisitor*, 2> visitors{&candidates, &laterSectors};
  basic::ScanOutcome outcome;
  outcome.end = storage::scanBlocks(*source, range, visitors, context, {kScanBlockSectors, 0, true});
  if (outcome.end == ScanEnd::DeviceUnavailable) return outcome;

  // A stop ends the reading only: what was found is assigned and built.
  decide(*source, boots, directories, limit, progress);
  build(*source, directories, entrySectors, limit, context, progress);
  m_tree.ensureRoot();
  return outcome;
}

void DeepFatSearch::decide(storage::SectorSource& source, const std::vector<FatBootRow>& boots,
                           std::vector<LostDirectory>& directories, std::uint64_t limit,
                           basic::ScanProgress& progress) {
  progress.stage(basic::ScanStage::SearchingLost);
  if (directories.empty()) {
    // No directory cluster at all: the first boot sector stands for a file
    // system when its root directory shows it (two named files).
    if (boots.empty()) return;
    const FoundFileSystem first{boots.front(), GeometrySource::BootSector};
    auto volume = volumeOf(first, limit);
    volume.oemCodePage = input().oemCodePage;
    if (rootHoldsTwoFiles(source, volume)) m_found.push_back(first);
    return;
  }
  m_found = assignFileSystems(boots, directories, input().fileSystem, progress);
  if (m_found.size() > kMaxFileSystems) m_found.resize(kMaxFileSystems);
}

void DeepFatSearch::build(storage::SectorSource& source, const std::vector<LostDirectory>& directories,
                          const std::vector<std::uint64_t>& entrySectors, std::uint64_t limit, ScanContext& context, basic::ScanProgress& progress) {
  std::vector<std::vector<const LostDirectory*>> members(m_found.size());
  for (const auto& d : directories) {
    if (d.fileSystem < members.size()) members[d.fileSystem].push_back(&d);
  }
  for (std::size_t k = 0; k < m_found.size(); ++k) {
    if (m_found[k].source == GeometrySource::Inferred) locateFats(source, m_found[k], progress);
    fat::FatVolume volume = volumeOf(m_found[k], limit);
    volume.oemCodePage = input().oemCodePage;
    basic::FatScanFindings findings;
    findings.directories.reserve(members[k].size());
    for (const LostDirectory* d : members[k]) findings.directories.push_back(hitOf(*d, volume));
    // The scan's sectors are in ascending order; this file system's are those of its data area.
    const auto first = std::ranges::lower_bound(entrySectors, volume.dataStart());
    const auto end = std::ranges::lower_bound(entrySectors, volume.endSector);
    if (first < end) findings.entrySectors.assign(first, end);
    addVolume(source, volume, findings, context, progress);
  }
}

}  // namespace dravel::deep
