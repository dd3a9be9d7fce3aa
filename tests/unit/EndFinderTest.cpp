/*
 * Builds one small, well-formed file for each of eight formats and checks that format's end finder
 * against it. Each file is fed in chunks with foreign bytes appended, and the finder must report
 * Complete with its end exactly at the file's size, so the trailer is never counted in. Halved
 * files must come out Truncated and deliberately broken structures Damaged. claims() must cover an
 * inner header that sits inside a declared element, and stop covering once that element has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signature/EndFinder.h"

namespace dravel::signature {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `a` is taken by value and extended, so chained `+` builds a file left to right without touching
// its operands.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes zeros(std::size_t n) { return Bytes(n, 0); }
// Little-endian: le32(60) gives 60, 0, 0, 0, while be32 gives the same bytes reversed, e.g.
// be32(13) is 0, 0, 0, 13.
Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
Bytes be32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }

// SOI, an APP1 holding a whole thumbnail JPEG (its EOI must not end the
// file), one scan with stuffed and restart bytes, fill bytes, EOI.
Bytes jpeg() {
  const Bytes thumbnail = {0xFF, 0xD8, 0xFF, 0xD9};
  // The APP1 length counts its own two bytes, "Exif" and the four-byte thumbnail: 2 + 4 + 4 = 10.
  return Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, std::uint8_t(2 + 4 + thumbnail.size())} + text("Exif") + thumbnail +
         Bytes{0xFF, 0xDA, 0x00, 0x04, 1, 2, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xFF, 0xFF, 0xD9};
}
Bytes png() {
  // IHDR carries 13 data bytes and a four-byte CRC field, then IEND has length 0 and its own CRC
  // field; all of these are zeros.
  return Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A} + be32(13) + text("IHDR") + zeros(13) + zeros(4) +
         be32(0) + text("IEND") + zeros(4);
}
Bytes gif() {
  return text("GIF89a") + Bytes{2, 0, 2, 0, 0x80, 0, 0} + zeros(6) + Bytes{0x21, 0xF9, 4, 0, 0, 0, 0, 0} +
         Bytes{0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0} + Bytes{2, 3, 'a', 'b', 'c', 0, 0x3B};
}
// The declared size 60 equals the bytes built here, 2 + 4 + 4 + 4 + 4 + 42, and 54 is where pixels
// start after the 14-byte header and the 40-byte info header.
Bytes bmp() { return text("BM") + le32(60) + zeros(4) + le32(54) + le32(40) + zeros(40 + 6 - 4); }
// The RIFF size 15 covers "WAVE", the data chunk's 8-byte header and its 3 bytes; the final byte
// pads the odd chunk, so the expected end is 24, one past 8 + 15.
Bytes wav() { return text("RIFF") + le32(4 + 8 + 3) + text("WAVE") + text("data") + le32(3) + Bytes{1, 2, 3, 0}; }
Bytes zip() {
  // The end record gives the central directory's size 46 and offset 30, then a 3-byte comment, so
  // the expected end lies after "abc".
  return Bytes{'P', 'K', 3, 4} + zeros(26) + Bytes{'P', 'K', 1, 2} + zeros(42) + Bytes{'P', 'K', 5, 6} + zeros(8) +
         le32(46) + le32(30) + Bytes{3, 0} + text("abc");
}
// Two end markers: the expected end is the full length, after the last marker and its CRLF, not
// after the first.
Bytes pdf() { return text("%PDF-1.4\n1 0 obj\n%%EOF\nupdate\n%%%EOF\r\n"); }
// Box sizes 16 + 8 + 12 add up to the 36 bytes built, so the last box ends the file.
Bytes mp4() { return be32(16) + text("ftypisom") + zeros(4) + be32(8) + text("moov") + be32(12) + text("mdat") + zeros(4); }

struct Case {
  const char* key;
  Bytes file;
};

const std::vector<Case>& cases() {
  // Built once on first call; each key is the family name handed to endFinderFor.
  static const std::vector<Case> all{{"JPG", jpeg()}, {"PNG", png()}, {"GIF", gif()}, {"BMP", bmp()},
                                     {"WAV", wav()},  {"ZIP", zip()}, {"PDF", pdf()}, {"MP4", mp4()}};
  return all;
}

// What follows a file on a disk: another file's header, or random bytes.
Bytes trailer() { return Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x13, 0x37, 'x', 'y', 'z', 0, 0, 0, 9, 9, 9, 9}; }

struct Result {
  Verdict verdict;
  std::optional<std::uint64_t> end;
};

// Bytes go in slices of `chunk`, the last one shorter, e.g. 10 bytes at 3 are fed as 3, 3, 3, 1.
Result walk(const char* key, const Bytes& bytes, std::size_t chunk) {
  auto finder = endFinderFor(key);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::size_t n = std::min(chunk, bytes.size() - at);
    finder->feed(std::as_bytes(std::span(bytes.data() + at, n)));
  }
  return {finder->verdict(), finder->end()};
}

TEST(EndFinder, FindsEachFormatsOwnEndWhateverTheFeedingChunks) {
  for (const auto& c : cases()) {
    // Chunks of 1 and 3 split markers and length fields across feeds; 4096 hands over the whole
    // file at once.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(c.key) + " fed " + std::to_string(chunk) + " at a time");
      const Result r = walk(c.key, c.file + trailer(), chunk);
      EXPECT_EQ(r.verdict, Verdict::Complete);
      ASSERT_TRUE(r.end);
      // The end equals the file's own size, so none of the trailer was taken in.
      EXPECT_EQ(*r.end, c.file.size());
    }
  }
}

TEST(EndFinder, AFileCutShortIsTruncated) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.key);
    // PDF keeps its first %%EOF as the place to cut: that half is complete.
    if (std::string(c.key) == "PDF") continue;
    const Bytes half(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(c.file.size() / 2));
    EXPECT_EQ(walk(c.key, half, 1).verdict, Verdict::Truncated);
  }
}

TEST(EndFinder, BrokenStructuresAreDamaged) {
  struct Broken {
    const char* key;
    Bytes file;
  };
  Bytes badPngChunk = png();
  // Offset 12 is the first letter of IHDR's type, after the 8-byte signature and the 4-byte
  // length.
  badPngChunk[8 + 4] = '1';  // a chunk type must be letters
  Bytes jpegSoiInScan = jpeg();
  jpegSoiInScan[jpegSoiInScan.size() - 1] = 0xD8;  // SOI where EOI was
  Bytes gifBadBlock = gif();
  gifBadBlock[13 + 6 + 8] = 0x99;  // after the colour table and the extension: neither image, extension nor trailer
  // BMP declares a size of 10, smaller than its own header; ZIP has "PK" followed only by zeros;
  // MP4 declares a 4-byte box, shorter than a box header.
  const std::vector<Broken> broken{{"PNG", badPngChunk},
                                   {"JPG", jpegSoiInScan},
                                   {"GIF", gifBadBlock},
                                   {"BMP", text("BM") + le32(10) + zeros(12)},
                                   {"ZIP", text("PK") + zeros(30)},
                                   {"MP4", be32(4) + text("ftypisom")}};
  for (const auto& b : broken) {
    SCOPED_TRACE(b.key);
    EXPECT_EQ(walk(b.key, b.file + trailer(), 1).verdict, Verdict::Damaged);
  }
}

TEST(EndFinder, AnInnerHeaderInsideADeclaredElementIsClaimed) {
  auto finder = endFinderFor("JPG");
  const Bytes file = jpeg();
  // APP1's segment runs from offset 4 to 13, so the thumbnail starting at 10 lies within it.
  finder->feed(std::as_bytes(std::span(file.data(), 10)));  // inside APP1, where the thumbnail lies
  EXPECT_TRUE(finder->claims(10));
  finder->feed(std::as_bytes(std::span(file.data() + 10, file.size() - 10)));
  // With the whole file fed, its end offset lies in no declared element.
  EXPECT_FALSE(finder->claims(file.size()));
  // A PDF finder fed nothing claims no offset.
  EXPECT_FALSE(endFinderFor("PDF")->claims(0));
}

TEST(EndFinder, OnlyKnownFamiliesHaveWalkers) {
  // TIF gets no walker while DOCX does, and an unchecked verdict shows as "-".
  EXPECT_EQ(endFinderFor("TIF"), nullptr);
  EXPECT_NE(endFinderFor("DOCX"), nullptr);
  EXPECT_EQ(verdictName(Verdict::Unchecked), "-");
}

}  // namespace
}  // namespace dravel::signature
