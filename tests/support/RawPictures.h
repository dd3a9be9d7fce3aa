#pragma once
// Small camera raw files in their published layouts, for the formats no
// Debian tool writes: a TIFF-style header (or Fujifilm's own, or an ISO
// media box) with the maker's magic, a first directory naming the camera,
// and a JPEG preview where the format keeps one. Enough for a header search
// to find them and for exiftool to name their type; no sensor data.

#include <cstddef>
#include <string>
#include <vector>

namespace dravel::test {

struct RawPicture {
  const char* file;        // "canon.cr2"
  const char* key;         // the type it is carved as: "CR2"
  const char* header;      // the record that must find it (hexadecimal)
  const char* exifType;    // what exiftool calls it: "CR2"
  std::vector<std::byte> bytes;
};

// Every layout, each holding `preview` (a JPEG file's bytes) as its preview.
[[nodiscard]] std::vector<RawPicture> rawPictures(const std::vector<std::byte>& preview);

}  // namespace dravel::test
