#include "PartitionCandidates.h"

#include <algorithm>
#include <limits>

namespace dravel::partitions {

namespace {
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
}

DiskGeometry standardGeometry(const DiskGeometry& reported) {
  if (reported.sectorsPerTrack == kStandardSectorsPerTrack) return reported;
  const std::uint64_t standard = static_cast<std::uint64_t>(kStandardHeads) * kStandardSectorsPerTrack;
  const std::uint64_t perCylinder = reported.cylinderSectors();
  // C × H × S without overflow: the product is a sector count of a real disk
  // unless the geometry is garbage, which then gives no cylinders.
  const bool fits = perCylinder == 0 || reported.cylinders <= kNone / perCylinder;
  return DiskGeometry{fits ? reported.cylinders * perCylinder / standard : 0, kStandardHeads,
                      kStandardSectorsPerTrack};
}

PartitionCandidates::PartitionCandidates(const DiskGeometry& geometry, std::uint64_t endSector)
    : m_cylinderSectors(geometry.cylinderSectors()),
      m_trackSectors(geometry.sectorsPerTrack),
      m_cylinderEnd(0),
      m_end(endSector) {
  if (m_cylinderSectors != 0 && geometry.cylinders <= kNone / m_cylinderSectors) {
    m_cylinderEnd = geometry.cylinders * m_cylinderSectors;
  }
}

// The pending cylinder candidate, or kNone past the last cylinder.
std::uint64_t PartitionCandidates::cylinderCandidate() const {
  if (m_cylinderSectors == 0) return kNone;
  const std::uint64_t base = m_cylinder * m_cylinderSectors;
  if (base >= m_cylinderEnd) return kNone;
  return m_afterTrack ? base + m_trackSectors : base;
}

std::optional<std::uint64_t> PartitionCandidates::next() {
  for (;;) {
    const std::uint64_t cylinder = cylinderCandidate();
    const std::uint64_t aligned = m_aligned;
    const std::uint64_t sector = std::min(cylinder, aligned);
    if (sector >= m_end) return std::nullopt;
    if (cylinder == sector) {
      m_afterTrack = !m_afterTrack;
      if (!m_afterTrack) ++m_cylinder;
    }
    if (aligned == sector) m_aligned = aligned <= kNone - kAlignmentSectors ? aligned + kAlignmentSectors : kNone;
    // Odd geometries (a track as long as a cylinder, or of no sectors) name
    // one sector twice; it is read once.
    if (m_given && sector <= *m_given) continue;
    m_given = sector;
    return sector;
  }
}

}  // namespace dravel::partitions
