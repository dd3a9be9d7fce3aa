#pragma once
// Single-byte code pages for names stored as bytes: a FAT 8.3 name is kept
// in the OEM code page of the system that wrote it (850 on most Western
// European systems and in mtools, 437 in the United States, 866 for
// Cyrillic, ...). The program cannot tell which from the disk, so the user
// chooses; 850 is the default.

#include <cstdint>
#include <vector>

namespace dravel {

inline constexpr std::uint16_t kDefaultOemCodePage = 850;

// The code pages known here, in ascending number.
[[nodiscard]] const std::vector<std::uint16_t>& knownCodePages();
[[nodiscard]] bool isKnownCodePage(std::uint16_t number);

// The code point `byte` stands for in `codePage`; ASCII as it is. An unknown
// code page maps each byte to the code point of the same number.
[[nodiscard]] char32_t codePageToCodePoint(std::uint16_t codePage, std::uint8_t byte);

}  // namespace dravel
