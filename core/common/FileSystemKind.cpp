/*
 * Turns each FileSystemKind into its name and back; parsing accepts only the four exact,
 * case-sensitive names that formatting produces.
 */
#include "FileSystemKind.h"

namespace dravel {

std::string_view fileSystemName(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::Fat16: return "FAT16";
    case FileSystemKind::Fat32: return "FAT32";
    case FileSystemKind::Ntfs: return "NTFS";
    // Any value outside the listed cases also reaches the "Unknown" return.
    case FileSystemKind::Unknown: break;
  }
  return "Unknown";
}

std::optional<FileSystemKind> parseFileSystemName(std::string_view name) {
  if (name == "FAT16") return FileSystemKind::Fat16;
  if (name == "FAT32") return FileSystemKind::Fat32;
  if (name == "NTFS") return FileSystemKind::Ntfs;
  if (name == "Unknown") return FileSystemKind::Unknown;
  return std::nullopt;
}

}  // namespace dravel
