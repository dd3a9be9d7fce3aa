// Formats that say their size at the start: BMP (file size at byte 2) and
// RIFF (WAV, AVI, WebP: chunk size at byte 4; an AVI over 1 GiB goes on in
// "AVIX" chunks).

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr std::uint32_t kBmpMinimum = 26;  // file header and the smallest info header

class BmpEnd final : public StructureWalker {
 public:
  BmpEnd() {
    setClaims(true);
    expect(0, 14);
  }

 private:
  void onBytes(std::uint64_t, std::span<const std::uint8_t> b) override {
    const std::uint32_t size = le32(b, 2);
    if (b[0] != 'B' || b[1] != 'M' || size < kBmpMinimum || le32(b, 10) >= size) return markBroken();
    finishAt(size);
  }
};

class RiffEnd final : public StructureWalker {
 public:
  RiffEnd() {
    setClaims(true);
    expect(0, 12);
  }

 private:
  void onBytes(std::uint64_t at, std::span<const std::uint8_t> b) override {
    const bool riff = b[0] == 'R' && b[1] == 'I' && b[2] == 'F' && b[3] == 'F';
    if (at > 0 && !(riff && b[8] == 'A' && b[9] == 'V' && b[10] == 'I' && b[11] == 'X')) return finishAt(at);
    if (!riff) return markBroken();
    const std::uint32_t size = le32(b, 4);
    if (size < 4) return markBroken();
    const std::uint64_t end = at + 8 + size + (size & 1);
    setCandidateEnd(end);
    expect(end, 12);
  }
};

}  // namespace

std::unique_ptr<EndFinder> makeBmpEnd() { return std::make_unique<BmpEnd>(); }
std::unique_ptr<EndFinder> makeRiffEnd() { return std::make_unique<RiffEnd>(); }

}  // namespace dravel::signature
