/*
 * Identifies the file system in a volume's first sector and fills a VolumeProbe with its name,
 * serial number, label and sizes. probeVolume picks NTFS or exFAT by OEM name and tries FAT
 * otherwise. NTFS and FAT must pass the boot-sector probes at Volume strictness and use 512-byte
 * sectors, else nothing is returned. FAT free space comes from FSInfo or a count of the FAT16
 * table; NTFS free space is left unknown, and exFAT gets no label or sizes.
 */
#include "VolumeProbe.h"

#include <vector>

#include "common/Text.h"
#include "ondisk/BootProbes.h"
#include "ondisk/MftRecord.h"
#include "ondisk/PartitionTableLayout.h"
#include "ondisk/Sector.h"

namespace dravel::platform {

using namespace dravel::ondisk;

namespace {

// A short read counts as failure, so callers never work on a partly filled sector.
bool readSector(const DeviceHandle& volume, std::uint64_t sector, SectorBuffer& out) {
  const auto r = volume.read(sector * kSectorSize, out);
  return r.ok() && r.bytes == out.size();
}

// Labels are stored in an OEM code page; keep ASCII and mark the rest.
std::string labelText(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u >= 0x20 && u < 0x7F ? c : '_');
  }
  // A blank label trims to nothing, and the placeholder "NO NAME" is treated as no label too.
  out = trim(out);
  return out == "NO NAME" ? std::string{} : out;
}

std::optional<std::uint64_t> fatFreeClusters(const DeviceHandle& volume, const FatBootSector& b,
                                             std::uint64_t clusterCount) {
  if (b.isFat32Layout) {
    SectorBuffer info{};
    if (b.fsInfoSector == 0 || !readSector(volume, b.fsInfoSector, info)) return std::nullopt;
    const ByteView v(info);
    // The FSInfo count is used only when both signature words match and it does not exceed the
    // cluster count, so the unknown marker and impossible values give nothing.
    if (v.u32le(0) != 0x41615252u || v.u32le(484) != 0x61417272u) return std::nullopt;
    const std::uint32_t free = *v.u32le(488);
    if (free > clusterCount) return std::nullopt;  // 0xFFFFFFFF: not known
    return free;
  }
  // FAT12 entries straddle bytes; only FAT16 is counted.
  if (clusterCount < 4085 || clusterCount > 65524) return std::nullopt;
  // FAT16 entries are two bytes, with entries 0 and 1 reserved; the first FAT is read in whole
  // sectors from just after the reserved sectors. E.g. 10000 clusters need 20004 bytes, read as 40
  // sectors (20480 bytes), and clusters 2 to 10001 are scanned.
  const std::uint64_t fatBytes = (clusterCount + 2) * 2;
  std::vector<std::byte> fat((fatBytes + kSectorSize - 1) / kSectorSize * kSectorSize);
  const auto r = volume.read(static_cast<std::uint64_t>(b.reservedSectors) * kSectorSize, fat);
  if (!r.ok() || r.bytes < fatBytes) return std::nullopt;
  const ByteView v(fat);
  std::uint64_t free = 0;
  for (std::uint64_t c = 2; c < clusterCount + 2; ++c) {
    if (*v.u16le(static_cast<std::size_t>(c * 2)) == 0) ++free;
  }
  return free;
}

// `facts` passed the volume probe: the sizes below divide by nothing that can be 0.
std::optional<VolumeProbe> probeFat(const DeviceHandle& volume, const FatBootFacts& facts) {
  const FatBootSector& b = facts.fields;
  if (b.bytesPerSector != kSectorSize) return std::nullopt;
  VolumeProbe p;
  p.fileSystemName = b.isFat32Layout ? "FAT32" : "FAT";
  if (b.extendedSignature == 0x28 || b.extendedSignature == 0x29) {
    p.serialNumber = b.volumeId;
    if (b.extendedSignature == 0x29) p.label = labelText(b.volumeLabel);
  }
  // The data area starts after the reserved sectors, every FAT copy and the fixed root directory.
  // E.g. 1 reserved, 2 FATs of 9 and 14 root sectors make 33; with 2880 sectors and 1 sector per
  // cluster that is 2847 clusters, 1457664 bytes.
  const std::uint64_t meta = b.reservedSectors + static_cast<std::uint64_t>(b.fatCount) * facts.sectorsPerFat +
                             facts.rootDirectorySectors;
  const std::uint64_t clusters = (facts.totalSectors - meta) / b.sectorsPerCluster;
  VolumeSpace space;
  space.totalBytes = clusters * b.sectorsPerCluster * kSectorSize;
  if (const auto free = fatFreeClusters(volume, b, clusters)) {
    space.freeBytes = *free * b.sectorsPerCluster * kSectorSize;
  }
  p.space = space;
  return p;
}

// Reads MFT record 3, applies the fixup and returns the resident volume-name attribute decoded
// from UTF-16LE. Record sizes outside 512 to 65536 bytes, an MFT cluster past the volume's length,
// or any failed read give an empty label.
std::string ntfsLabel(const DeviceHandle& volume, const NtfsBootSector& b, std::uint32_t sectorsPerCluster) {
  constexpr std::uint64_t kVolumeRecord = 3;
  const std::uint64_t clusterBytes = static_cast<std::uint64_t>(sectorsPerCluster) * kSectorSize;
  const std::uint64_t recordBytes =
      static_cast<std::uint64_t>(ntfsUnitSectors(b.clustersPerFileRecord, sectorsPerCluster)) * kSectorSize;
  if (recordBytes < kSectorSize || recordBytes > 65536) return {};
  if (b.mftCluster > volume.length() / clusterBytes) return {};
  std::vector<std::byte> record(static_cast<std::size_t>(recordBytes));
  const std::uint64_t at = b.mftCluster * clusterBytes + kVolumeRecord * recordBytes;
  const auto r = volume.read(at, record);
  if (!r.ok() || r.bytes != record.size() || !applyFixup(record)) return {};
  for (const auto& attr : attributes(ByteView(record))) {
    if (attr.type == kAttrVolumeName && attr.resident) return utf16leToUtf8(*attr.resident, false);
  }
  return {};
}

std::optional<VolumeProbe> probeNtfs(const DeviceHandle& volume, const NtfsBootFacts& facts) {
  const NtfsBootSector& b = facts.fields;
  if (b.bytesPerSector != kSectorSize) return std::nullopt;
  const std::uint32_t spc = facts.sectorsPerCluster;
  VolumeProbe p;
  p.fileSystemName = "NTFS";
  // Only the low 32 bits of the NTFS serial are kept.
  p.serialNumber = static_cast<std::uint32_t>(b.serialNumber);
  p.label = ntfsLabel(volume, b, spc);
  // Total size is rounded down to whole clusters; free space is not computed.
  p.space = VolumeSpace{b.totalSectors / spc * spc * kSectorSize, std::nullopt};
  return p;
}

}  // namespace

std::optional<VolumeProbe> probeVolume(const DeviceHandle& volume) {
  SectorBuffer boot{};
  if (!readSector(volume, 0, boot)) return std::nullopt;
  const ByteView sector(boot);
  if (!hasBootSignature(sector)) return std::nullopt;
  if (sector.matches(kNtfsOemOffset, "NTFS    ")) {
    const auto facts = probeNtfsBootSector(sector, Strictness::Volume);
    return facts ? probeNtfs(volume, *facts) : std::nullopt;
  }
  if (sector.matches(kNtfsOemOffset, "EXFAT   ")) {
    VolumeProbe p;
    p.fileSystemName = "exFAT";
    p.serialNumber = *sector.u32le(0x64);
    return p;
  }
  const auto facts = probeFatBootSector(sector, Strictness::Volume);
  return facts ? probeFat(volume, *facts) : std::nullopt;
}

}  // namespace dravel::platform
