/*
 * Classifies a sector for a partition search as a FAT32, FAT16 or NTFS volume candidate, a refused
 * claim, or nothing. The type text picks the kind and the Volume-strict probe of that kind
 * decides. SeenVolumes records the first and backup boot-sector locations of volumes already known
 * or found. covers() then lets a search skip sectors that are only a repeat or copy of one of
 * them.
 */
#include "BootCandidate.h"

#include <algorithm>

#include "PartitionParameters.h"
#include "ondisk/PartitionTableLayout.h"

namespace dravel::partitions {

using namespace dravel::ondisk;

namespace {

BootJudgement fatCandidate(ByteView sector, FileSystemKind kind) {
  auto facts = probeFatBootSector(sector, Strictness::Volume, kind);
  if (!facts) return RefusedCandidate{kind, facts.error()};
  BootCandidate c;
  c.kind = kind;
  c.sectors = facts->totalSectors;
  // Only FAT32 keeps a backup boot sector, and a zero field means it names none.
  if (kind == FileSystemKind::Fat32 && facts->fields.backupBootSector != 0) {
    c.backupOffset = facts->fields.backupBootSector;
  }
  c.facts = *facts;
  return c;
}

BootJudgement ntfsCandidate(ByteView sector) {
  auto facts = probeNtfsBootSector(sector, Strictness::Volume);
  if (!facts) return RefusedCandidate{FileSystemKind::Ntfs, facts.error()};
  BootCandidate c;
  c.kind = FileSystemKind::Ntfs;
  c.sectors = facts->volumeSectors();
  // NTFS's backup sits just past the counted sectors. For example, a total of 1000 puts it at
  // offset 1000, the last of the 1001 volume sectors.
  c.backupOffset = facts->fields.totalSectors;
  c.facts = *facts;
  return c;
}

}  // namespace

std::optional<BootJudgement> judgeBootSector(ByteView sector) {
  // The signature is required before any text is read, so a sector with a type text but no 0x55
  // 0xAA is not even reported as refused.
  if (!hasBootSignature(sector)) return std::nullopt;
  switch (fatTypeText(sector)) {
    case FatTypeText::Fat32: return fatCandidate(sector, FileSystemKind::Fat32);
    case FatTypeText::Fat16: return fatCandidate(sector, FileSystemKind::Fat16);
    case FatTypeText::OtherFat:
    // FAT12 and other "FAT" texts are not FAT candidates. Such a sector still gets the NTFS text
    // check below.
    case FatTypeText::None: break;
  }
  if (hasNtfsTypeText(sector)) return ntfsCandidate(sector);
  return std::nullopt;
}

void SeenVolumes::addKnown(const KnownPartition& p) {
  std::optional<std::uint64_t> backup;
  // The guard keeps an empty or inverted range from wrapping below zero. endSector - 1 is taken as
  // the volume's last sector.
  if (p.kind == FileSystemKind::Ntfs && p.endSector > p.firstSector) backup = p.endSector - 1;
  if (p.kind == FileSystemKind::Fat32) backup = p.firstSector + kFat32BackupBootOffset;
  addFound(p.kind, p.firstSector, backup);
}

void SeenVolumes::addFound(FileSystemKind kind, std::uint64_t firstSector, std::optional<std::uint64_t> backupSector) {
  m_seen.push_back({kind, firstSector});
  // The first sector and the backup are stored as separate entries of the same kind, so covers()
  // needs only an exact sector match.
  if (backupSector) m_seen.push_back({kind, *backupSector});
}

bool SeenVolumes::covers(FileSystemKind kind, std::uint64_t sector) const {
  return std::any_of(m_seen.begin(), m_seen.end(),
                     [&](const Seen& s) { return s.kind == kind && s.sector == sector; });
}

}  // namespace dravel::partitions
