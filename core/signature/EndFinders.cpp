/*
 * Maps a type key to the walker that checks that format's structure, using a linear search through
 * a fixed table where several keys share one maker.
 */
#include <array>
#include <string_view>
#include <utility>

#include "FormatWalkers.h"

namespace dravel::signature {

std::unique_ptr<EndFinder> endFinderFor(std::string_view key) {
  using Maker = std::unique_ptr<EndFinder> (*)();
  static constexpr std::array<std::pair<std::string_view, Maker>, 25> kFamilies{{
      {"JPG", makeJpegEnd},  {"JPEG", makeJpegEnd}, {"JFIF", makeJpegEnd}, {"PNG", makePngEnd},
      {"GIF", makeGifEnd},   {"BMP", makeBmpEnd},   {"WAV", makeRiffEnd},  {"AVI", makeRiffEnd},
      {"WEBP", makeRiffEnd}, {"PDF", makePdfEnd},   {"ZIP", makeZipEnd},   {"DOCX", makeZipEnd},
      {"XLSX", makeZipEnd},  {"PPTX", makeZipEnd},  {"ODT", makeZipEnd},   {"ODS", makeZipEnd},
      {"ODP", makeZipEnd},   {"EPUB", makeZipEnd},  {"JAR", makeZipEnd},   {"MP4", makeMp4End},
      {"MOV", makeMp4End},   {"3GP", makeMp4End},   {"3G2", makeMp4End},   {"M4A", makeMp4End},
      {"M4V", makeMp4End},
  }};
  for (const auto& [name, make] : kFamilies) {
    // The comparison is exact and case-sensitive, so "jpg" finds nothing and gives nullptr. Each
    // match builds a fresh walker, so no state is shared between carved files.
    if (name == key) return make();
  }
  return nullptr;
}

}  // namespace dravel::signature
