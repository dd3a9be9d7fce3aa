// GIF: the screen descriptor and colour table, then images and extensions
// with their sub-blocks, up to the trailer byte.

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr std::uint8_t kImage = 0x2C, kExtension = 0x21, kTrailer = 0x3B;

std::uint64_t colourTableBytes(std::uint8_t packed) {
  return (packed & 0x80) != 0 ? 3u * (2u << (packed & 7)) : 0;
}

class GifEnd final : public StructureWalker {
 public:
  GifEnd() {
    setClaims(true);
    expect(0, 13);
  }

 private:
  enum class Step : std::uint8_t { Screen, Block, Image, Label, SubBlock };

  void onBytes(std::uint64_t at, std::span<const std::uint8_t> b) override {
    switch (m_step) {
      case Step::Screen:
        if (b[0] != 'G' || b[1] != 'I' || b[2] != 'F' || b[3] != '8' || (b[4] != '7' && b[4] != '9') || b[5] != 'a')
          return markBroken();
        return block(13 + colourTableBytes(b[10]));
      case Step::Block:
        if (b[0] == kTrailer) return finishAt(at + 1);
        if (b[0] == kImage) {
          m_step = Step::Image;
          return expect(at + 1, 9);
        }
        if (b[0] == kExtension) {
          m_step = Step::SubBlock;
          return expect(at + 2, 1);
        }
        return markBroken();
      case Step::Image:  // the rest of the descriptor, its colour table, the LZW code size byte
        m_step = Step::SubBlock;
        return expect(at + 9 + colourTableBytes(b[8]) + 1, 1);
      case Step::SubBlock:
        if (b[0] == 0) return block(at + 1);
        return expect(at + 1 + b[0], 1);
      case Step::Label: break;
    }
    markBroken();
  }

  void block(std::uint64_t at) {
    m_step = Step::Block;
    expect(at, 1);
  }

  Step m_step = Step::Screen;
};

}  // namespace

std::unique_ptr<EndFinder> makeGifEnd() { return std::make_unique<GifEnd>(); }

}  // namespace dravel::signature
