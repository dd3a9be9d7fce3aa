#pragma once
// The names of carved files and the folders they are written in, below the
// destination the user chose:
//   Kestavine USB Drive Recovery/<search> Search/General|Omitted/<type folder>/<name>

#include <cstdint>
#include <string>
#include <string_view>

namespace dravel::signature {

enum class CarvePass : std::uint8_t { General, Thorough };

inline constexpr std::string_view kRecoveryFolder = "Kestavine USB Drive Recovery";

// prefix + n zero-padded to five digits (more digits unpadded) + middle +
// "." + extension (a leading dot of the extension is dropped):
// carveFileName("JPG", 3, "", "JPG") is "JPG00003.JPG".
[[nodiscard]] std::string carveFileName(std::string_view prefix, std::uint64_t number, std::string_view middle,
                                        std::string_view extension);

// "General" or "Omitted".
[[nodiscard]] std::string_view passFolder(CarvePass pass);

// The type folder of a name: its extension, followed by the part of the
// base from a "_" after the base's first character, if there is one.
[[nodiscard]] std::string typeFolderOf(std::string_view fileName);

// "Kestavine USB Drive Recovery/<search> Search/<pass folder>".
[[nodiscard]] std::string searchFolder(std::string_view searchName);
[[nodiscard]] std::string passFolderPath(std::string_view searchName, CarvePass pass);

// The folder a file of this name is written in, relative to the destination.
[[nodiscard]] std::string carvedFolderPath(std::string_view searchName, CarvePass pass, std::string_view fileName);

}  // namespace dravel::signature
