#pragma once
// The file systems the engines walk, as a value. Names are parsed once where
// they enter (a boot mark, a drop-down, a command-line word, a log) and
// formatted where they leave; nothing in between compares strings.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dravel {

enum class FileSystemKind : std::uint8_t { Unknown, Fat16, Fat32, Ntfs };

// "FAT16", "FAT32", "NTFS"; "Unknown" for Unknown.
[[nodiscard]] std::string_view fileSystemName(FileSystemKind kind);

// The exact names above (as the command line and the records write them);
// nullopt for anything else.
[[nodiscard]] std::optional<FileSystemKind> parseFileSystemName(std::string_view name);

[[nodiscard]] constexpr bool isFat(FileSystemKind kind) {
  return kind == FileSystemKind::Fat16 || kind == FileSystemKind::Fat32;
}

}  // namespace dravel
