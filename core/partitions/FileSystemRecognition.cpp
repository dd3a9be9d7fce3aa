/*
 * Classifies boot sectors and maps file-system names. recogniseBootSector checks the FAT type
 * text, then the NTFS text, then "EFI" at offset 0, in that order. The name helpers give "FAT16",
 * "FAT32", "NTFS", "Unknown" or an empty string.
 */
#include "FileSystemRecognition.h"

#include "common/Text.h"
#include "ondisk/BootProbes.h"

namespace dravel::partitions {

BootMark recogniseBootSector(ByteView sector) {
  switch (ondisk::fatTypeText(sector)) {
    case ondisk::FatTypeText::Fat32: return BootMark::Fat32;
    case ondisk::FatTypeText::Fat16: return BootMark::Fat16;
    // Other FAT types are not named, so the sector still gets the NTFS and GPT checks.
    case ondisk::FatTypeText::OtherFat:
    case ondisk::FatTypeText::None: break;
  }
  if (ondisk::hasNtfsTypeText(sector)) return BootMark::Ntfs;
  if (sector.matches(0, "EFI")) return BootMark::GptHeader;
  return BootMark::None;
}

std::string bootMarkName(BootMark mark) {
  switch (mark) {
    case BootMark::Fat32:
      return "FAT32";
    case BootMark::Fat16:
      return "FAT16";
    case BootMark::Ntfs:
      return "NTFS";
    case BootMark::None:
    case BootMark::GptHeader:
      break;
  }
  // None and GptHeader give an empty name.
  return {};
}

std::string normaliseFileSystemName(std::string_view text) {
  const std::string_view t = trimView(text);
  // FAT16 is tested before FAT32, and a bare "FAT" counts as FAT16.
  if (containsText(t, "FAT16") || t == "FAT") return "FAT16";
  if (containsText(t, "FAT32")) return "FAT32";
  if (containsText(t, "NTFS")) return "NTFS";
  return "Unknown";
}

std::string guessFileSystemBySize(std::uint64_t firstSector, std::uint64_t endSector) {
  if (endSector <= firstSector) return "Unknown";
  const std::uint64_t size = endSector - firstSector;
  // Sizes under 35 × 2^21 = 73,400,320 sectors are FAT32 if at least 2048 sectors, else Unknown.
  // Example: 4,194,304 sectors divide to 2, giving FAT32; anything from 73,400,320 up is NTFS.
  if (size / (1u << 21) < 35) return size >= 2048 ? "FAT32" : "Unknown";
  return "NTFS";
}

}  // namespace dravel::partitions
