#pragma once
// What a partition search makes of one sector: a FAT32, FAT16 or NTFS boot
// sector whose geometry could be a volume (its kind and size), a sector whose
// type text claims one but whose geometry cannot be (and why), or nothing.
// The standard search and the logical-drive search judge sectors alike.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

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

// A partition the disk table (or the list of an earlier search) holds already.
struct KnownPartition {
  FileSystemKind kind = FileSystemKind::Unknown;
  std::uint64_t firstSector = 0;
  std::uint64_t endSector = 0;
};

// The volumes a search has seen, known beforehand or found by it: a boot
// sector of the same kind at a volume's first sector is that volume again,
// one at its backup location its copy. Neither is a volume of its own,
// whatever end either gives (a table's partition often reaches past its
// volume). A search sees a few dozen volumes: a list is enough.
class SeenVolumes {
 public:
  // The backup location of a known volume is where its kind keeps it: an
  // NTFS volume's last sector, 6 sectors into a FAT32 volume.
  void addKnown(const KnownPartition& partition);
  void addFound(FileSystemKind kind, std::uint64_t firstSector, std::optional<std::uint64_t> backupSector);
  [[nodiscard]] bool covers(FileSystemKind kind, std::uint64_t sector) const;

 private:
  struct Seen {
    FileSystemKind kind;
    std::uint64_t sector;
  };
  std::vector<Seen> m_seen;
};

}  // namespace dravel::partitions
