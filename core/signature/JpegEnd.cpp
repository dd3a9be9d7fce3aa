// JPEG: the marker segments walked by their lengths (an Exif thumbnail lies
// inside APP1 and is skipped whole), the entropy-coded data of each scan
// searched for the next marker, and the end at the EOI after the last scan.

#include <cstring>

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr std::uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA;

class JpegEnd final : public StructureWalker {
 public:
  JpegEnd() {
    setClaims(true);
    expect(0, 2);
  }

 private:
  enum class Step : std::uint8_t { Soi, Marker, FillCode, Length };

  void onBytes(std::uint64_t at, std::span<const std::uint8_t> b) override {
    switch (m_step) {
      case Step::Soi:
        if (b[0] != 0xFF || b[1] != kSoi) return markBroken();
        m_step = Step::Marker;
        return expect(2, 2);
      case Step::Marker:
        if (b[0] != 0xFF) return markBroken();
        if (b[1] == 0xFF) {  // fill bytes: the marker's code follows the last FF
          m_step = Step::FillCode;
          return expect(at + 2, 1);
        }
        return marker(at, b[1]);
      case Step::FillCode:
        if (b[0] == 0xFF) return expect(at + 1, 1);
        return marker(at - 1, b[0]);
      case Step::Length: {
        const std::uint16_t length = be16(b, 0);
        if (length < 2) return markBroken();
        m_step = Step::Marker;
        if (m_marker == kSos) return scanFrom(at + length);
        return expect(at + length, 2);
      }
    }
  }

  // The marker FF `code` at stream position `at`.
  void marker(std::uint64_t at, std::uint8_t code) {
    m_ff = false;
    if (code == kEoi) return finishAt(at + 2);
    if (code == kSoi || code == 0x00) return markBroken();
    m_step = Step::Marker;
    if ((code >= 0xD0 && code <= 0xD7) || code == 0x01) return expect(at + 2, 2);  // no length
    m_marker = code;
    m_step = Step::Length;
    expect(at + 2, 2);
  }

  // Entropy-coded data: FF 00 is a data byte and FF D0..D7 a restart; any
  // other FF xx is the next marker.
  std::size_t scan(std::span<const std::byte> bytes, std::uint64_t position) override {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (!m_ff) {
        const void* ff = std::memchr(data + i, 0xFF, bytes.size() - i);
        if (ff == nullptr) return bytes.size();
        i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data) + 1;
        m_ff = true;
        continue;
      }
      const std::uint8_t c = data[i];
      if (c == 0xFF) {  // fill: the marker starts at this FF
        ++i;
        continue;
      }
      m_ff = false;
      if (c == 0x00 || (c >= 0xD0 && c <= 0xD7)) {
        ++i;
        continue;
      }
      marker(position + i - 1, c);
      return i + 1;
    }
    return bytes.size();
  }

  Step m_step = Step::Soi;
  std::uint8_t m_marker = 0;
  bool m_ff = false;  // the last byte scanned was FF
};

}  // namespace

std::unique_ptr<EndFinder> makeJpegEnd() { return std::make_unique<JpegEnd>(); }

}  // namespace dravel::signature
