// MP4, MOV, 3GP: the top-level boxes walked by their sizes while their
// types are ones a file of this family holds at its top level. The file ends
// where the next box would be of another kind; it is complete when a movie
// box ("moov") was among them.

#include <algorithm>
#include <array>
#include <cstring>

#include "FormatWalkers.h"
#include "StructureWalker.h"

namespace dravel::signature {
namespace {

constexpr std::array<const char*, 17> kTopLevelTypes = {"ftyp", "moov", "mdat", "free", "skip", "wide",
                                                       "uuid", "meta", "pdin", "moof", "mfra", "sidx",
                                                       "styp", "pnot", "junk", "prfl", "udta"};
constexpr std::size_t kBoxHeader = 8;

bool knownType(std::span<const std::uint8_t> type) {
  return std::any_of(kTopLevelTypes.begin(), kTopLevelTypes.end(),
                     [&](const char* known) { return std::memcmp(type.data(), known, 4) == 0; });
}

class Mp4End final : public StructureWalker {
 public:
  Mp4End() {
    setClaims(true);
    expect(0, kBoxHeader);
  }

 private:
  void onBytes(std::uint64_t at, std::span<const std::uint8_t> b) override {
    if (m_largeSize) {  // the 64-bit size after a box header whose size field was 1
      m_largeSize = false;
      return next(m_box, std::uint64_t{be32(b, 0)} << 32 | be32(b, 4));
    }
    const auto type = b.subspan(4, 4);
    if (!knownType(type)) {
      if (at == 0) return markBroken();
      return finishAt(at, m_movie ? Verdict::Complete : Verdict::Truncated);
    }
    if (std::memcmp(type.data(), "moov", 4) == 0) m_movie = true;
    const std::uint32_t size = be32(b, 0);
    if (size == 1) {
      m_largeSize = true;
      m_box = at;
      return expect(at + kBoxHeader, 8);
    }
    if (size == 0) {  // the box runs to the end of the file: no end to find
      setClaims(false);
      return scanFrom(at + kBoxHeader);
    }
    next(at, size);
  }

  void next(std::uint64_t box, std::uint64_t size) {
    if (size < kBoxHeader || size > UINT64_MAX - box) return markBroken();
    // Without a movie box the file cannot be played: nothing to cut at yet.
    if (m_movie) setCandidateEnd(box + size);
    expect(box + size, kBoxHeader);
  }

  bool m_largeSize = false;
  std::uint64_t m_box = 0;
  bool m_movie = false;
};

}  // namespace

std::unique_ptr<EndFinder> makeMp4End() { return std::make_unique<Mp4End>(); }

}  // namespace dravel::signature
