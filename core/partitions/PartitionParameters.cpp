/*
 * Computes a PartitionRecord of layout values (FAT positions, root, cluster origin, MFT positions)
 * for a sector range and a file-system name. Each kind reads its boot sector, falling back to the
 * backup copy. It probes the layout and checks that the computed areas stay inside the range. It
 * then confirms one structure on disk: the second FAT's media byte for FAT, a "FILE" record for
 * NTFS. Failures carry a reason text, flagged when no signed boot sector was found at all.
 */
#include "PartitionParameters.h"

#include <optional>

#include "common/Text.h"
#include "ondisk/BootProbes.h"
#include "ondisk/PartitionTableLayout.h"
#include "ondisk/Sector.h"

namespace dravel::partitions {

using namespace dravel::ondisk;

namespace {

using storage::readSector;

using Result = Expected<PartitionRecord, ParamError>;

// noBootSector is set only where neither the boot sector nor its backup carried the signature, so
// callers can tell that case from a bad layout.
Unexpected<ParamError> fail(std::string reason, bool noBootSector = false) {
  return Unexpected{ParamError{std::move(reason), noBootSector}};
}

// A boot sector read at `sector` that ends with 0x55 0xAA.
std::optional<SectorBuffer> readBootSector(storage::SectorSource& source, std::uint64_t sector) {
  auto buffer = readSector(source, sector);
  // An unreadable sector and one without the signature are treated alike.
  if (!buffer || !hasBootSignature(ByteView(*buffer))) return std::nullopt;
  return buffer;
}

// The boot sector's layout as the calculation needs it, or where and why it
// cannot be used.
Expected<FatBootFacts, std::string> fatLayout(const SectorBuffer& boot, FileSystemKind layout,
                                              std::uint64_t bootSector) {
  auto facts = probeFatBootSector(ByteView(boot), Strictness::Layout, layout);
  if (!facts) {
    return Unexpected{strprintf("sector %llu: %s", static_cast<unsigned long long>(bootSector),
                                std::string(describe(facts.error())).c_str())};
  }
  return *facts;
}

// The FATs must end inside the partition, so that the arithmetic below
// stays there.
std::optional<std::string> checkFatsInside(const FatBootFacts& f, PartitionRange range, std::uint64_t bootSector) {
  // Two FATs are assumed. Example: first 63, 1 reserved sector and 200 sectors per FAT end the
  // FATs at 464, which must lie below endSector.
  const std::uint64_t fatsEnd = range.firstSector + f.fields.reservedSectors + 2ull * f.sectorsPerFat;
  if (fatsEnd >= range.endSector) {
    return strprintf("sector %llu: the FATs end at sector %llu, past the partition's end %llu",
                     static_cast<unsigned long long>(bootSector), static_cast<unsigned long long>(fatsEnd),
                     static_cast<unsigned long long>(range.endSector));
  }
  return std::nullopt;
}

// The first byte of the second FAT must be the fixed-disk media byte.
std::optional<std::string> checkSecondFat(storage::SectorSource& source, std::uint64_t secondFat) {
  const auto fat = readSector(source, secondFat);
  if (!fat) return strprintf("sector %llu: the second FAT cannot be read", static_cast<unsigned long long>(secondFat));
  // The fixed-disk media byte that the message calls 0xF8.
  if ((*fat)[0] != std::byte{kFatMediaFixedDisk}) {
    return strprintf("sector %llu: the second FAT begins with 0x%02X, not 0xF8",
                     static_cast<unsigned long long>(secondFat), static_cast<unsigned>((*fat)[0]));
  }
  return std::nullopt;
}

Result fat16Parameters(storage::SectorSource& source, PartitionRange range) {
  const std::uint64_t first = range.firstSector;
  const auto boot = readBootSector(source, first);
  if (!boot) return fail(strprintf("sector %llu: no boot sector (0x55 0xAA missing or unreadable)",
                                   static_cast<unsigned long long>(first)), true);
  const auto f = fatLayout(*boot, FileSystemKind::Fat16, first);
  if (!f) return fail(f.error());
  if (auto bad = checkFatsInside(*f, range, first)) return fail(*bad);
  PartitionRecord r;
  r.reserveSecStart = f->fields.reservedSectors;
  r.spf = f->sectorsPerFat;
  r.spc = f->fields.sectorsPerCluster;
  // Root entries are counted 16 to a sector, so 512 entries give 32 sectors.
  r.rootSec = f->fields.rootEntries / 16u;
  r.firstFat = first + r.reserveSecStart;
  r.secondFat = r.firstFat + r.spf;
  // The FAT16 root directory follows the second FAT directly, and the data area follows the root.
  r.rootStartSec = r.secondFat + r.spf;
  if (auto bad = checkSecondFat(source, r.secondFat)) return fail(*bad);
  const std::uint64_t dataStart = r.rootStartSec + r.rootSec;
  // dataStart must be at least 2 × spc so cluster0Start cannot wrap below zero, and it must not
  // lie past the range.
  if (dataStart < 2ull * r.spc || dataStart > range.endSector) {
    return fail(strprintf("sector %llu: the data area at sector %llu does not fit the partition",
                          static_cast<unsigned long long>(first), static_cast<unsigned long long>(dataStart)));
  }
  // Cluster 0's notional start, so cluster n begins at cluster0Start + n × spc. Example: dataStart
  // 496 and spc 4 give 488, and cluster 2 begins at 496.
  r.cluster0Start = dataStart - 2ull * r.spc;
  return r;
}

std::optional<PartitionRecord> fat32FromBoot(storage::SectorSource& source, const SectorBuffer& boot,
                                             PartitionRange range, std::string& why) {
  const auto f = fatLayout(boot, FileSystemKind::Fat32, range.firstSector);
  if (!f) {
    why = f.error();
    return std::nullopt;
  }
  if (auto bad = checkFatsInside(*f, range, range.firstSector)) {
    why = *bad;
    return std::nullopt;
  }
  const std::uint32_t rootCluster = f->fields.rootCluster;
  // Clusters 0 and 1 hold no data, so the root cannot start there.
  if (rootCluster < 2) {
    why = strprintf("sector %llu: root cluster %u", static_cast<unsigned long long>(range.firstSector), rootCluster);
    return std::nullopt;
  }
  PartitionRecord r;
  r.reserveSecStart = f->fields.reservedSectors;
  r.spf = f->sectorsPerFat;
  r.spc = f->fields.sectorsPerCluster;
  r.rootSec = 0;
  // For FAT32 this field holds the root's cluster number, not a sector.
  r.rootStartSec = rootCluster;
  r.firstFat = range.firstSector + r.reserveSecStart;
  r.secondFat = r.firstFat + r.spf;
  if (auto bad = checkSecondFat(source, r.secondFat)) {
    why = *bad;
    return std::nullopt;
  }
  // FAT32 has no fixed root area, so data starts right after the second FAT.
  const std::uint64_t dataStart = r.secondFat + r.spf;
  // Guards only the subtraction below against wrapping.
  if (dataStart < 2ull * r.spc) {
    why = "the data area starts before cluster 2 could";
    return std::nullopt;
  }
  r.cluster0Start = dataStart - 2ull * r.spc;
  return r;
}

Result fat32Parameters(storage::SectorSource& source, PartitionRange range) {
  const std::uint64_t backupSector = range.firstSector + kFat32BackupBootOffset;
  auto boot = readBootSector(source, range.firstSector);
  // True when the primary was unusable and the backup is the one tried.
  const bool usedBackup = !boot;
  if (!boot) boot = readBootSector(source, backupSector);
  if (!boot) {
    return fail(strprintf("sectors %llu and %llu: neither the boot sector nor its backup ends with 0x55 0xAA",
                          static_cast<unsigned long long>(range.firstSector),
                          static_cast<unsigned long long>(backupSector)), true);
  }
  std::string why;
  if (auto r = fat32FromBoot(source, *boot, range, why)) return *r;
  // The backup is tried a second time only when the primary was the one that failed the layout
  // checks; if the backup was already in use, the first reason stands.
  if (!usedBackup) {
    if (const auto backup = readBootSector(source, backupSector)) {
      std::string backupWhy;
      if (auto r = fat32FromBoot(source, *backup, range, backupWhy)) return *r;
      // Both reasons go into one message, separated by "; ".
      why += "; backup boot sector: " + backupWhy;
    }
  }
  return fail(why);
}

bool beginsWithFile(storage::SectorSource& source, std::uint64_t sector) {
  const auto buffer = readSector(source, sector);
  return buffer && ByteView(*buffer).matches(0, "FILE");
}

// first + cluster × spc when it stays inside the range and its sector begins
// with "FILE"; 0 otherwise.
std::uint64_t locateRecords(storage::SectorSource& source, PartitionRange range, std::uint64_t cluster,
                            std::uint32_t spc) {
  // Guards cluster × spc against overflow. Example: a range of 1000 sectors with spc 8 allows
  // clusters up to 125, and 125 lands on endSector, which the next check refuses.
  if (cluster > (range.endSector - range.firstSector) / spc) return 0;
  const std::uint64_t sector = range.firstSector + cluster * spc;
  if (sector >= range.endSector) return 0;
  return beginsWithFile(source, sector) ? sector : 0;
}

Result ntfsParameters(storage::SectorSource& source, PartitionRange range) {
  // The backup boot sector is the partition's last sector.
  const std::uint64_t backupSector = range.endSector - 1;
  std::uint64_t bootAt = range.firstSector;
  auto boot = readBootSector(source, bootAt);
  if (!boot) {
    bootAt = backupSector;
    boot = readBootSector(source, bootAt);
  }
  if (!boot) {
    return fail(strprintf("sectors %llu and %llu: neither the boot sector nor its backup ends with 0x55 0xAA",
                          static_cast<unsigned long long>(range.firstSector),
                          static_cast<unsigned long long>(backupSector)), true);
  }
  const auto facts = probeNtfsBootSector(ByteView(*boot), Strictness::Layout);
  if (!facts) {
    return fail(strprintf("sector %llu: %s", static_cast<unsigned long long>(bootAt),
                          std::string(describe(facts.error())).c_str()));
  }
  auto b = facts->fields;
  const std::uint32_t spc = facts->sectorsPerCluster;
  PartitionRecord r;
  r.spc = spc;
  // NTFS clusters count from the partition's first sector.
  r.cluster0Start = range.firstSector;
  r.sectorsPerFileRecord = facts->sectorsPerFileRecord;
  r.sectorsPerIndexBlock = facts->sectorsPerIndexBlock;
  r.mftStart = locateRecords(source, range, b.mftCluster, spc);
  if (r.mftStart == 0) {
    // One more read of the same boot sector: a transient error must not lose the MFT.
    if (const auto again = readBootSector(source, bootAt)) {
      // b is replaced by the fields of the second read, so the mirror below is located from them
      // too.
      b = *parseNtfsBootSector(ByteView(*again));
      r.mftStart = locateRecords(source, range, b.mftCluster, spc);
    }
  }
  r.mftMirrorStart = locateRecords(source, range, b.mftMirrorCluster, spc);
  // One of the MFT or its mirror is enough; a zero start marks the one not found.
  if (r.mftStart == 0 && r.mftMirrorStart == 0) {
    return fail(strprintf("sector %llu: neither the MFT (cluster %llu) nor its mirror (cluster %llu) begins with FILE",
                          static_cast<unsigned long long>(bootAt), static_cast<unsigned long long>(b.mftCluster),
                          static_cast<unsigned long long>(b.mftMirrorCluster)));
  }
  return r;
}

}  // namespace

Expected<PartitionRecord, ParamError> calculatePartitionParameters(storage::SectorSource& source,
                                                                   const std::string& fileSystemName,
                                                                   PartitionRange range) {
  // An empty range is refused before any read, which also keeps endSector - 1 in the NTFS path
  // from wrapping.
  if (range.endSector <= range.firstSector) {
    return fail(strprintf("empty range: first sector %llu, end sector %llu",
                          static_cast<unsigned long long>(range.firstSector),
                          static_cast<unsigned long long>(range.endSector)));
  }
  // Names are compared exactly and case-sensitively; normaliseFileSystemName gives these forms.
  if (fileSystemName == "FAT16") return fat16Parameters(source, range);
  if (fileSystemName == "FAT32") return fat32Parameters(source, range);
  if (fileSystemName == "NTFS") return ntfsParameters(source, range);
  return fail("'" + fileSystemName + "' is not FAT16, FAT32 or NTFS");
}

}  // namespace dravel::partitions
