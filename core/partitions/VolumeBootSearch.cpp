/*
 * Feeds the volume through the block scanner, 1024 sectors per block, to one visitor that judges
 * every sector as a boot sector. Each accepted candidate that no earlier find or known partition
 * covers is clipped to the volume, appended to the outcome and reported at once. The visitor fills
 * the outcome by reference while the scan runs, and the scanner's end state becomes the outcome's
 * end.
 */
#include "VolumeBootSearch.h"

#include <algorithm>

#include "storage/BlockScanner.h"

namespace dravel::partitions {

namespace {

class BootSectorVisitor final : public storage::BlockVisitor {
 public:
  BootSectorVisitor(std::uint64_t volumeSectors, const std::vector<KnownPartition>& known,
                    const std::function<void(const VolumeBootSector&)>& onFound, VolumeSearchOutcome& outcome)
      : m_volumeSectors(volumeSectors), m_onFound(onFound), m_outcome(outcome) {
    for (const auto& k : known) m_seen.addKnown(k);
  }

  void visit(const storage::ScanBlock& block) override {
    for (std::uint32_t i = 0; i < block.sectors; ++i) {
      const auto sector = block.bytes.sub(std::size_t{i} * kSectorSize, kSectorSize);
      // When the block holds fewer bytes than its sector count, the rest of that block is skipped.
      if (!sector) return;
      const auto judged = judgeBootSector(*sector);
      if (!judged) continue;
      // Only BootCandidate results go on; any other alternative the judge returns is dropped here.
      if (const auto* c = std::get_if<BootCandidate>(&*judged)) consider(block.firstSector + i, *c);
    }
  }

 private:
  void consider(std::uint64_t first, const BootCandidate& c) {
    // The covered check comes before the cap, so a repeat of an earlier find never sets listFull.
    if (m_seen.covers(c.kind, first)) return;
    if (m_outcome.found.size() >= kMaxVolumeFinds) {
      m_outcome.listFull = true;
      return;
    }
    // A volume cannot reach past the one it was found in.
    const std::uint64_t end = first + std::min(c.sectors, m_volumeSectors - first);
    std::optional<std::uint64_t> backup;
    // A backup boot sector that would lie past the volume's end is not registered as seen.
    if (c.backupOffset && *c.backupOffset < m_volumeSectors - first) backup = first + *c.backupOffset;
    m_seen.addFound(c.kind, first, backup);
    m_outcome.found.push_back(VolumeBootSector{c, first, end});
    if (m_onFound) m_onFound(m_outcome.found.back());
  }

  std::uint64_t m_volumeSectors;
  // Holds a reference to the caller's function; this is valid because the visitor lives only
  // within searchVolumeBootSectors.
  const std::function<void(const VolumeBootSector&)>& m_onFound;
  VolumeSearchOutcome& m_outcome;
  SeenVolumes m_seen;  // bounded by kMaxVolumeFinds and the earlier finds
};

}  // namespace

VolumeSearchOutcome searchVolumeBootSectors(storage::SectorSource& volume, std::uint64_t volumeSectors,
                                            const std::vector<KnownPartition>& known, ScanContext& context,
                                            const std::function<void(const VolumeBootSector&)>& onFound) {
  VolumeSearchOutcome outcome;
  context.progress().total(volumeSectors, 0, volumeSectors);
  BootSectorVisitor visitor(volumeSectors, known, onFound, outcome);
  storage::BlockVisitor* visitors[] = {&visitor};
  storage::BlockScanOptions options;
  options.blockSectors = kVolumeSearchBlockSectors;
  outcome.end = storage::scanBlocks(volume, storage::SectorRange{0, volumeSectors}, visitors, context, options);
  return outcome;
}

}  // namespace dravel::partitions
