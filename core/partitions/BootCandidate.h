#pragma once
// What a partition search makes of one sector: a FAT32, FAT16 or NTFS boot
// sector whose geometry could be a volume (its kind and size), a sector whose
// type text claims one but whose geometry cannot be (and why), or nothing.
// The standard search and the logical-drive search judge sectors alike.

#include <cstdint>
#include <optional>
#include <variant>

#include "common/ByteView.h"
#include "common/FileSystemKind.h"
#include "ondisk/BootProbes.h"

namespace dravel::partitions {

struct BootCandidate {
  FileSystemKind kind = FileSystemKind::Unknown;
  // Sectors of the volume from its boot sector on. NTFS counts one more than
  // its total-sectors field: the backup boot sector the field leaves out.
  std::uint64_t sectors = 0;
  // Where the volume keeps a copy of this boot sector, counted from it;
  // nullopt when it keeps none. A search must not take the copy for a
  // volume of its own.
  std::optional<std::uint64_t> backupOffset;
  std::variant<ondisk::FatBootFacts, ondisk::NtfsBootFacts> facts;
};

struct RefusedCandidate {
  FileSystemKind kind = FileSystemKind::Unknown;  // what the type text claims
  ondisk::BootRefusal why = ondisk::BootRefusal::NoTypeText;
};

// The type texts decide the kind, in this order: "FAT32", "FAT16", "NTFS";
// the probe of that kind then judges the geometry. The 0x55 0xAA must be
// there. nullopt without any of the three texts.
using BootJudgement = std::variant<BootCandidate, RefusedCandidate>;
[[nodiscard]] std::optional<BootJudgement> judgeBootSector(ByteView sector);

}  // namespace dravel::partitions
