#pragma once
// The sectors at which a partition may start, in ascending order and each
// once: the cylinder boundaries of the disk's geometry (a cylinder's first
// sector, and the sector after its first track, where the tools of the
// cylinder era put boot sectors), and every 1 MiB boundary (2048 sectors),
// where every partitioning tool since about 2008 puts them, the SD
// association's 4 MiB erase blocks included.

#include <cstdint>
#include <optional>

namespace dravel::partitions {

inline constexpr std::uint64_t kAlignmentSectors = 2048;  // 1 MiB
inline constexpr std::uint32_t kStandardHeads = 255;
inline constexpr std::uint32_t kStandardSectorsPerTrack = 63;

struct DiskGeometry {
  std::uint64_t cylinders = 0;
  std::uint32_t tracksPerCylinder = 0;
  std::uint32_t sectorsPerTrack = 0;
  [[nodiscard]] std::uint64_t cylinderSectors() const {
    return static_cast<std::uint64_t>(tracksPerCylinder) * sectorsPerTrack;
  }
};

// The geometry the cylinder walk counts in: one without 63 sectors per track
// is translated to 255 heads of 63 sectors over the same number of sectors
// (C × H × S ÷ 16065 cylinders).
[[nodiscard]] DiskGeometry standardGeometry(const DiskGeometry& reported);

class PartitionCandidates {
 public:
  // `geometry` as standardGeometry() gives it (no cylinder boundaries when
  // it is empty); nothing at or past `endSector` is given.
  PartitionCandidates(const DiskGeometry& geometry, std::uint64_t endSector);

  // The next candidate sector; nullopt when all were given.
  [[nodiscard]] std::optional<std::uint64_t> next();

 private:
  [[nodiscard]] std::uint64_t cylinderCandidate() const;

  std::uint64_t m_cylinderSectors;
  std::uint64_t m_trackSectors;
  std::uint64_t m_cylinderEnd;  // past the last whole cylinder
  std::uint64_t m_end;
  std::uint64_t m_cylinder = 0;
  bool m_afterTrack = false;     // the next cylinder candidate is the one after the first track
  std::uint64_t m_aligned = 0;   // the next 1 MiB boundary
  std::optional<std::uint64_t> m_given;  // the last sector given
};

}  // namespace dravel::partitions
