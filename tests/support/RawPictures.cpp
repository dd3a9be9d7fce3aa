#include "RawPictures.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace dravel::test {
namespace {

// A growing file in one byte order.
class Bytes {
 public:
  explicit Bytes(bool little = true) : m_little(little) {}
  void text(std::string_view s) {
    for (const char c : s) m_out.push_back(static_cast<std::byte>(c));
  }
  void u16(std::uint32_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void padTo(std::size_t size) {
    if (m_out.size() < size) m_out.resize(size, std::byte{0});
  }
  void append(const std::vector<std::byte>& more) { m_out.insert(m_out.end(), more.begin(), more.end()); }
  void set32(std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t shift = m_little ? i : 3 - i;
      m_out[at + i] = static_cast<std::byte>((v >> (8 * shift)) & 0xFF);
    }
  }
  [[nodiscard]] std::size_t size() const { return m_out.size(); }
  [[nodiscard]] std::vector<std::byte> take() { return std::move(m_out); }

 private:
  void put(std::uint32_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shift = m_little ? i : width - 1 - i;
      m_out.push_back(static_cast<std::byte>((v >> (8 * shift)) & 0xFF));
    }
  }
  bool m_little;
  std::vector<std::byte> m_out;
};

// After `prefix` (the format's header, which points at offset `ifd`): the
// first directory in TIFF form naming the camera, with the preview as its
// JPEG thumbnail (tags 0x201 and 0x202), entries in ascending tag order.
std::vector<std::byte> tiffStyle(bool little, std::string_view prefix, std::uint32_t ifd, std::string_view make,
                                 std::string_view model, const std::vector<std::byte>& preview) {
  Bytes out(little);
  out.text(prefix);
  out.padTo(ifd);
  constexpr std::uint32_t kEntries = 7;
  const std::uint32_t strings = ifd + 2 + kEntries * 12 + 4;
  const auto makeLength = static_cast<std::uint32_t>(make.size() + 1);
  const auto modelLength = static_cast<std::uint32_t>(model.size() + 1);
  const std::uint32_t jpeg = (strings + makeLength + modelLength + 15) / 16 * 16;
  out.u16(kEntries);
  const auto entry = [&out](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
    out.u16(tag);
    out.u16(type);
    out.u32(count);
    if (type == 3) {  // a SHORT sits in the first two bytes of the field
      out.u16(value);
      out.u16(0);
    } else {
      out.u32(value);
    }
  };
  entry(0x0100, 4, 1, 160);                   // ImageWidth
  entry(0x0101, 4, 1, 120);                   // ImageLength
  entry(0x0103, 3, 1, 6);                     // Compression: JPEG
  entry(0x010F, 2, makeLength, strings);      // Make
  entry(0x0110, 2, modelLength, strings + makeLength);  // Model
  entry(0x0201, 4, 1, jpeg);                  // JPEGInterchangeFormat
  entry(0x0202, 4, 1, static_cast<std::uint32_t>(preview.size()));
  out.u32(0);  // no further directory
  out.text(make);
  out.text(std::string_view("\0", 1));
  out.text(model);
  out.text(std::string_view("\0", 1));
  out.padTo(jpeg);
  out.append(preview);
  return out.take();
}

std::vector<std::byte> fujifilm(const std::vector<std::byte>& preview) {
  Bytes out(false);  // the header's numbers are big-endian
  out.text("FUJIFILMCCD-RAW ");
  out.text("0201");
  out.text("FF383501");
  out.text("X-T2");
  out.padTo(60);  // the camera name field is 32 bytes
  out.text("0100");
  out.padTo(84);
  constexpr std::uint32_t kJpeg = 160;
  out.u32(kJpeg);
  out.u32(static_cast<std::uint32_t>(preview.size()));
  out.u32(0);  // CFA header offset and length, CFA offset and length: none
  out.u32(0);
  out.u32(0);
  out.u32(0);
  out.padTo(kJpeg);
  out.append(preview);
  return out.take();
}

// ISO media boxes: the Canon brand; a movie box holding Canon's box with
// the compressor version (which tells a CR3 from a CRM movie); the preview
// as media data.
std::vector<std::byte> canonCr3(const std::vector<std::byte>& preview) {
  using namespace std::string_view_literals;
  constexpr auto kCanonBox = "\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48"sv;
  constexpr auto kVersion = "CanonCR3_001/00.09.00/00.00.00"sv;
  const auto cncv = static_cast<std::uint32_t>(8 + kVersion.size());
  const auto uuid = static_cast<std::uint32_t>(8 + kCanonBox.size()) + cncv;
  Bytes out(false);
  out.u32(24);
  out.text("ftypcrx ");
  out.u32(1);
  out.text("crx isom");
  out.u32(8 + uuid);
  out.text("moov");
  out.u32(uuid);
  out.text("uuid");
  out.text(kCanonBox);
  out.u32(cncv);
  out.text("CNCV");
  out.text(kVersion);
  out.u32(static_cast<std::uint32_t>(8 + preview.size()));
  out.text("mdat");
  out.append(preview);
  return out.take();
}

}  // namespace

std::vector<RawPicture> rawPictures(const std::vector<std::byte>& preview) {
  using namespace std::string_view_literals;
  std::vector<RawPicture> files;
  files.push_back({"canon.cr2", "CR2", "49492A00100000004352", "CR2",
                   tiffStyle(true, "II*\0\x10\0\0\0CR\x02\0\0\0\0\0"sv, 16, "Canon", "Canon EOS 5D Mark II", preview)});
  files.push_back({"canon.cr3", "CR3", "6674797063727820", "CR3", canonCr3(preview)});
  files.push_back({"olympus.orf", "ORF", "4949524F08000000", "ORF",
                   tiffStyle(true, "IIRO\x08\0\0\0"sv, 8, "OLYMPUS IMAGING CORP.", "E-M10", preview)});
  files.push_back({"older.orf", "ORF", "4949525308000000", "ORF",
                   tiffStyle(true, "IIRS\x08\0\0\0"sv, 8, "OLYMPUS OPTICAL CO.,LTD", "C5050Z", preview)});
  files.push_back({"motorola.orf", "ORF", "4D4D4F5200000008", "ORF",
                   tiffStyle(false, "MMOR\0\0\0\x08"sv, 8, "OLYMPUS IMAGING CORP.", "E-5", preview)});
  files.push_back({"panasonic.rw2", "RW2", "494955001800000088E774D8F8251D4D947A6E77822B5D6A", "RW2",
                   tiffStyle(true, "IIU\0\x18\0\0\0\x88\xe7\x74\xd8\xf8\x25\x1d\x4d\x94\x7a\x6e\x77\x82\x2b\x5d\x6a"sv,
                             0x18, "Panasonic", "DMC-GH4", preview)});
  files.push_back({"fujifilm.raf", "RAF", "46554A4946494C4D4343442D52415720", "RAF", fujifilm(preview)});
  return files;
}

}  // namespace dravel::test
