#include "BootCandidate.h"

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
  c.backupOffset = facts->fields.totalSectors;
  c.facts = *facts;
  return c;
}

}  // namespace

std::optional<BootJudgement> judgeBootSector(ByteView sector) {
  if (!hasBootSignature(sector)) return std::nullopt;
  switch (fatTypeText(sector)) {
    case FatTypeText::Fat32: return fatCandidate(sector, FileSystemKind::Fat32);
    case FatTypeText::Fat16: return fatCandidate(sector, FileSystemKind::Fat16);
    case FatTypeText::OtherFat:
    case FatTypeText::None: break;
  }
  if (hasNtfsTypeText(sector)) return ntfsCandidate(sector);
  return std::nullopt;
}

}  // namespace dravel::partitions
