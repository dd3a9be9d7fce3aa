// PDF: the end is the last "%%EOF" (with its line end) among the file's
// bytes; an incrementally updated file has several, so the walk never ends
// by itself and the last one seen is where the file is cut.

#include <cstring>

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr char kMarker[] = "%%EOF";
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;

class PdfEnd final : public StructureWalker {
 public:
  PdfEnd() { expect(0, 5); }

 private:
  void onBytes(std::uint64_t, std::span<const std::uint8_t> b) override {
    if (std::memcmp(b.data(), "%PDF-", 5) != 0) return markBroken();
    scanFrom(5);
  }

  std::size_t scan(std::span<const std::byte> bytes, std::uint64_t position) override {
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = data[i];
      if (m_lineEnd != 0) {  // after "%%EOF": CR, LF or CR LF belong to it
        const bool takes = (c == '\n') || (c == '\r' && m_lineEnd == 1);
        if (takes) setCandidateEnd(position + i + 1);
        m_lineEnd = (takes && c == '\r') ? 2 : 0;
        if (takes) continue;
      }
      if (m_matched == 0) {  // skip ahead to the next '%'
        const void* next = std::memchr(data + i, '%', bytes.size() - i);
        if (next == nullptr) return bytes.size();
        i = static_cast<std::size_t>(static_cast<const char*>(next) - data);
      }
      step(data[i], position + i);
    }
    return bytes.size();
  }

  void step(char c, std::uint64_t at) {
    if (c == kMarker[m_matched]) {
      if (++m_matched == kMarkerLength) {
        setCandidateEnd(at + 1);
        m_matched = 0;
        m_lineEnd = 1;
      }
      return;
    }
    m_matched = c == '%' ? std::min<std::size_t>(m_matched + 1, 2) : 0;
  }

  std::size_t m_matched = 0;
  int m_lineEnd = 0;  // 1: just after "%%EOF"; 2: after its CR
};

}  // namespace

std::unique_ptr<EndFinder> makePdfEnd() { return std::make_unique<PdfEnd>(); }

}  // namespace dravel::signature
