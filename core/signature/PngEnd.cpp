// PNG: the chunks walked by their lengths up to and including IEND.

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kMaxChunk = 0x7FFFFFFF;  // the format's own limit

bool isLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

class PngEnd final : public StructureWalker {
 public:
  PngEnd() {
    setClaims(true);
    expect(0, 8);
  }

 private:
  void onBytes(std::uint64_t at, std::span<const std::uint8_t> b) override {
    if (at == 0) {
      if (!std::equal(b.begin(), b.end(), kSignature)) return markBroken();
      return expect(8, 8);
    }
    const std::uint32_t length = be32(b, 0);
    if (length > kMaxChunk || !isLetter(b[4]) || !isLetter(b[5]) || !isLetter(b[6]) || !isLetter(b[7]))
      return markBroken();
    const std::uint64_t next = at + 12 + length;  // length, type, data, CRC
    if (b[4] == 'I' && b[5] == 'E' && b[6] == 'N' && b[7] == 'D') return finishAt(next);
    expect(next, 8);
  }
};

}  // namespace

std::unique_ptr<EndFinder> makePngEnd() { return std::make_unique<PngEnd>(); }

}  // namespace dravel::signature
