// The copier under sizes and sector numbers near 2^64: whatever the pieces
// ask for, it ends in bounded time (here at a destination that fills up)
// and never touches memory it has not got.

#include <gtest/gtest.h>

#include <cerrno>

#include "results/ContentCopy.h"

namespace dravel::results {
namespace {

// Takes up to 64 KiB, then reports a full destination.
class SmallOutput final : public ContentOutput {
 public:
  // A write that would go past kCap is refused whole and none of it is taken; taken never exceeds
  // kCap, so the subtraction cannot wrap.
  int write(std::span<const std::byte> bytes) override {
    if (bytes.size() > kCap - taken) return ENOSPC;
    taken += bytes.size();
    return 0;
  }
  static constexpr std::size_t kCap = 64 * 1024;
  std::size_t taken = 0;
};

// Which call each case makes on the copier before finish.
enum class Piece { SectorsInside, SectorsOutside, SectorsAtTheTop, Zeros, NothingPadded };

struct HugeCase {
  const char* name;
  std::uint64_t size;
  Piece piece;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeSizes : public ::testing::TestWithParam<HugeCase> {};

// Whatever the size and piece, the copier must stop at the destination's ENOSPC, having passed no
// more than kCap bytes.
TEST_P(HugeSizes, EndAtTheFullDestination) {
  const auto& c = GetParam();
  // Eight sectors, every byte 0x5A.
  storage::MemorySectorSource source(std::vector<std::byte>(8 * kSectorSize, std::byte{0x5A}));
  SmallOutput out;
  const WriteControl control;
  ContentCopier copier(source, out, control, c.size, {0, 8, 1});
  switch (c.piece) {
    case Piece::SectorsInside: (void)copier.sectors(0, UINT64_MAX); break;
    // Starts at sector 100, past the source's eight sectors.
    case Piece::SectorsOutside: (void)copier.sectors(100, UINT64_MAX); break;
    // UINT64_MAX - 3 plus 10 sectors runs past 2^64.
    case Piece::SectorsAtTheTop: (void)copier.sectors(UINT64_MAX - 3, 10); break;
    case Piece::Zeros: (void)copier.zeros(UINT64_MAX, true); break;
    // With no piece, finish alone must still write toward the size, which the expected ENOSPC
    // shows.
    case Piece::NothingPadded: break;
  }
  const WriteResult result = copier.finish();
  EXPECT_EQ(result.status, WriteStatus::OutputFailed);
  EXPECT_EQ(result.outputError, ENOSPC);
  EXPECT_LE(result.bytes, SmallOutput::kCap);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HugeSizes,
    ::testing::Values(HugeCase{"TwoTo64Minus1Inside", UINT64_MAX, Piece::SectorsInside},
                      // Rounded up to sectors, these sizes wrap to 0.
                      HugeCase{"WithinASectorOfTwoTo64Inside", UINT64_MAX - 510, Piece::SectorsInside},
                      HugeCase{"WithinASectorOfTwoTo64Outside", UINT64_MAX - 510, Piece::SectorsOutside},
                      HugeCase{"WithinASectorOfTwoTo64AtTheTop", UINT64_MAX - 1, Piece::SectorsAtTheTop},
                      HugeCase{"WithinASectorOfTwoTo64Zeros", UINT64_MAX - 511, Piece::Zeros},
                      HugeCase{"WithinASectorOfTwoTo64Padded", UINT64_MAX, Piece::NothingPadded}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ContentCopier, EmptyContentWritesNothing) {
  storage::MemorySectorSource source{std::vector<std::byte>(kSectorSize)};
  SmallOutput out;
  const WriteControl control;
  // A size of 0 leaves nothing to copy.
  ContentCopier copier(source, out, control, 0, {0, 1, 1});
  // Both calls return false and nothing reaches the output.
  EXPECT_FALSE(copier.sectors(0, 1));
  EXPECT_FALSE(copier.zeros(100, true));
  const WriteResult result = copier.finish();
  EXPECT_EQ(result.status, WriteStatus::Written);
  EXPECT_EQ(result.bytes, 0u);
  EXPECT_EQ(out.taken, 0u);
}

}  // namespace
}  // namespace dravel::results
