#pragma once
// The search for deleted or missing partitions of one disk. First a GPT that
// still has a valid copy (the backup at the disk's end survives most wipes
// of its start); then every sector where a partition may start (cylinder
// and 1 MiB boundaries, PartitionCandidates), read once each in ascending
// order, for a FAT32, FAT16 or NTFS boot sector whose geometry could be a
// volume. What the disk table does not hold yet comes back as typed records
// in the order found; the caller records and shows them.
//
// Stop is polled before every read; progress goes out per cylinder. The
// search ends when the disk's 26 named partitions are used up.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "BootCandidate.h"
#include "DiskTable.h"
#include "PartitionCandidates.h"
#include "PartitionParameters.h"
#include "common/FileSystemKind.h"
#include "common/ScanContext.h"
#include "storage/SectorSource.h"

namespace dravel::partitions {

enum class FoundBy : std::uint8_t { BootSector, GptTable };

struct FoundPartition {
  FileSystemKind kind = FileSystemKind::Unknown;
  std::uint64_t firstSector = 0;
  std::uint64_t endSector = 0;  // one past the last sector; an NTFS volume's backup boot sector included
  FoundBy by = FoundBy::BootSector;
  friend bool operator==(const FoundPartition&, const FoundPartition&) = default;
};

struct PartitionSearchTarget {
  storage::SectorSource& source;     // the whole disk
  std::uint64_t mediumSectors = 0;   // one past the medium's last sector
  DiskGeometry geometry;             // as the disk reports it
  std::vector<KnownPartition> known;
};

struct RefusedBootSector {
  std::uint64_t sector = 0;
  RefusedCandidate refusal;
};

struct PartitionSearchOptions {
  // The automatic start: the first partition found ends the search.
  bool firstOnly = false;
  // Each find as it is made, on the searching thread, before the next read.
  std::function<void(const FoundPartition&)> onFound;
};

inline constexpr std::size_t kMaxRefusedKept = 64;

struct PartitionSearchOutcome {
  ScanEnd end = ScanEnd::Completed;  // Completed, Stopped or DeviceUnavailable
  std::vector<FoundPartition> found;
  bool tableFull = false;            // the disk's named partitions ran out: the search ended there
  // Sectors whose type text claims a file system that their geometry
  // cannot hold (the first kMaxRefusedKept): a damaged boot sector is news.
  std::vector<RefusedBootSector> refused;
  std::uint64_t candidatesRead = 0;
};

// The progress it reports: total(C, 0, C) and position(c, c) with C the
// cylinders of the standard geometry and c the cylinder being read (in MiB
// when the disk reports no geometry).
[[nodiscard]] PartitionSearchOutcome searchPartitions(const PartitionSearchTarget& target, ScanContext& context,
                                                      const PartitionSearchOptions& options = {});

// What `table` holds for `disk` (names it cannot parse are left out).
[[nodiscard]] std::vector<KnownPartition> knownPartitions(const DiskTable& table, int disk);

// Records a find as the disk's next partition; its index, or nullopt when
// the disk is full.
std::optional<int> recordFound(DiskTable& table, int disk, const FoundPartition& found);

// The automatic start of a scan over a whole disk without partitions that
// is taken as NTFS: when the NTFS parameters of `range` cannot be calculated
// (no boot sector, or none that leads to an MFT), the first partition the
// search finds, which the scan takes instead. nullopt when the parameters
// compute (the scan goes on as it was) or nothing is found.
[[nodiscard]] std::optional<FoundPartition> automaticScanTarget(const PartitionSearchTarget& target,
                                                                PartitionRange range, ScanContext& context);

}  // namespace dravel::partitions
