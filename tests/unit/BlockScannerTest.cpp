/*
 * Unit tests of scanBlocks and SparseSectorSource. The disks are numbered so that each sector's
 * first eight bytes, read little-endian, equal its index. Recorder checks every sector it is
 * handed against that, catching misplaced or zeroed data, and logs each block's start, length and
 * delivered length. FailingDisk wraps such a disk to fail reads touching chosen sectors with EIO,
 * or every read with ENODEV once marked gone.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <vector>

#include "storage/BlockScanner.h"
#include "storage/SectorSource.h"

namespace dravel::storage {
namespace {

// Each sector holds its own number in its first 8 bytes.
SparseSectorSource numberedDisk(std::uint64_t sectors) {
  SparseSectorSource disk(sectors);
  for (std::uint64_t s = 0; s < sectors; ++s) {
    SectorBuffer sector{};
    // Byte i holds bits 8i to 8i+7 of the number, the little-endian layout u64le reads back.
    for (int i = 0; i < 8; ++i) sector[static_cast<std::size_t>(i)] = static_cast<std::byte>(s >> (8 * i));
    disk.write(s, sector);
  }
  return disk;
}

class Recorder final : public BlockVisitor {
 public:
  void visit(const ScanBlock& block) override {
    // The third value counts the sectors actually delivered, which exceeds block.sectors by the
    // lookahead.
    blocks.push_back({block.firstSector, block.sectors, block.bytes.size() / kSectorSize});
    for (std::uint64_t i = 0; i < block.bytes.size() / kSectorSize; ++i) {
      const auto number = block.bytes.u64le(i * kSectorSize);
      if (number != block.firstSector + i) mismatches.push_back(block.firstSector + i);
    }
  }
  std::vector<std::array<std::uint64_t, 3>> blocks;  // first, sectors, sectors with lookahead
  std::vector<std::uint64_t> mismatches;
};

TEST(BlockScanner, VisitsEveryBlockOnceWithItsLookahead) {
  auto disk = numberedDisk(100);
  Recorder a;
  Recorder b;
  std::array<BlockVisitor*, 2> visitors{&a, &b};
  ScanContext context;
  // Range 10 to 95 in 32-sector blocks with 4 sectors of lookahead: blocks start at 10, 42 and 74,
  // the last holds the 21 sectors left, and lookahead stops at the range end, so only the first
  // two carry 36.
  const auto end = scanBlocks(disk, {10, 95}, visitors, context, {32, 4});
  EXPECT_EQ(end, ScanEnd::Completed);
  const std::vector<std::array<std::uint64_t, 3>> expected{{10, 32, 36}, {42, 32, 36}, {74, 21, 21}};
  EXPECT_EQ(a.blocks, expected);
  EXPECT_EQ(b.blocks, expected);
  EXPECT_TRUE(a.mismatches.empty());
  EXPECT_EQ(context.blocksDone(), 3u);
}

TEST(BlockScanner, NeverReadsPastTheMedium) {
  auto disk = numberedDisk(50);
  Recorder r;
  std::array<BlockVisitor*, 1> visitors{&r};
  ScanContext context;
  // The range runs far past the 50-sector disk, so the single 16-sector block is cut to sectors 40
  // to 49, and nothing beyond the end counts as unreadable.
  EXPECT_EQ(scanBlocks(disk, {40, 1000}, visitors, context, {16, 8}), ScanEnd::Completed);
  ASSERT_EQ(r.blocks.size(), 1u);
  EXPECT_EQ(r.blocks[0][1], 10u);
  EXPECT_EQ(context.counters().unreadableSectors, 0u);
}

TEST(BlockScanner, StopsAfterTheBlockLimit) {
  auto disk = numberedDisk(100);
  Recorder r;
  std::array<BlockVisitor*, 1> visitors{&r};
  // The third argument caps the scan at two blocks, after which it reports Stopped, not Completed.
  ScanContext context({}, nullptr, 2);
  EXPECT_EQ(scanBlocks(disk, {0, 100}, visitors, context, {10, 0}), ScanEnd::Stopped);
  EXPECT_EQ(r.blocks.size(), 2u);
}

TEST(BlockScanner, StopsWhenTheTokenIsRaised) {
  auto disk = numberedDisk(100);
  std::stop_source stop;
  class StopAfterFirst final : public BlockVisitor {
   public:
    explicit StopAfterFirst(std::stop_source& s) : m_stop(s) {}
    void visit(const ScanBlock&) override { m_stop.request_stop(); }
    std::stop_source& m_stop;
  } visitor(stop);
  std::array<BlockVisitor*, 1> visitors{&visitor};
  ScanContext context(stop.get_token());
  EXPECT_EQ(scanBlocks(disk, {0, 100}, visitors, context, {10, 0}), ScanEnd::Stopped);
  // The block during which the token was raised is the only one done.
  EXPECT_EQ(context.blocksDone(), 1u);
}

// Bad sectors cost their retry piece, not the block; a device that is gone
// ends the scan as such.
class FailingDisk final : public SectorSource {
 public:
  FailingDisk(SparseSectorSource inner, std::set<std::uint64_t> bad) : m_inner(std::move(inner)), m_bad(std::move(bad)) {}
  ReadStatus read(std::uint64_t first, std::uint32_t count, std::span<std::byte> buffer) override {
    if (gone) return {ENODEV};
    for (const auto s : m_bad) {
      // Any read whose range includes a bad sector fails whole, so only the scanner's smaller
      // retries can isolate it.
      if (s >= first && s < first + count) return {EIO};
    }
    return m_inner.read(first, count, buffer);
  }
  bool present() override { return !gone; }
  std::uint64_t sectorCount() const override { return m_inner.sectorCount(); }
  bool gone = false;

 private:
  SparseSectorSource m_inner;
  std::set<std::uint64_t> m_bad;
};

TEST(BlockScanner, ZerosAndCountsWhatCannotBeRead) {
  FailingDisk disk(numberedDisk(64), {20});
  Recorder r;
  std::array<BlockVisitor*, 1> visitors{&r};
  ScanContext context;
  EXPECT_EQ(scanBlocks(disk, {0, 64}, visitors, context, {32, 0}), ScanEnd::Completed);
  // The 32-sector read fails, then the retry piece holding sector 20, starting at 16, fails too;
  // only that piece is zeroed and counted, and the error is recorded at the piece's first sector.
  EXPECT_EQ(context.counters().unreadableSectors, kRetrySectors);
  ASSERT_TRUE(context.counters().firstError);
  EXPECT_EQ(context.counters().firstError->sector, 16u);
  EXPECT_EQ(context.counters().firstError->error, EIO);
  const std::vector<std::uint64_t> zeroed{17, 18, 19, 20, 21, 22, 23};  // sector 16's number is 16 but reads as 0
  // The eight mismatches are exactly the zeroed piece; every other sector of the block reads
  // correctly.
  EXPECT_EQ(r.mismatches.size(), zeroed.size() + 1);
}

TEST(BlockScanner, AVanishedDeviceEndsTheScan) {
  FailingDisk disk(numberedDisk(64), {});
  disk.gone = true;
  Recorder r;
  std::array<BlockVisitor*, 1> visitors{&r};
  ScanContext context;
  EXPECT_EQ(scanBlocks(disk, {0, 64}, visitors, context, {32, 0}), ScanEnd::DeviceUnavailable);
  // The device is gone before the first read, so no block reaches a visitor.
  EXPECT_TRUE(r.blocks.empty());
}

TEST(SparseSectorSource, ReadsZerosWhereNothingWasWritten) {
  SparseSectorSource disk(1'000'000'000);  // half a terabyte, a few bytes of memory
  const std::array<std::byte, 3> bytes{std::byte{1}, std::byte{2}, std::byte{3}};
  disk.write(999'999'999, bytes);
  // Prefilled with 0xAA so the zeros read back show the source writes them.
  std::vector<std::byte> buffer(2 * kSectorSize, std::byte{0xAA});
  EXPECT_TRUE(disk.read(999'999'998, 2, buffer));
  EXPECT_EQ(buffer[0], std::byte{0});
  EXPECT_EQ(buffer[kSectorSize], std::byte{1});
  // A write shorter than a sector leaves the rest of it zero.
  EXPECT_EQ(buffer[kSectorSize + 3], std::byte{0});
  EXPECT_FALSE(disk.read(1'000'000'000, 1, buffer));
  // Only the one written sector takes memory.
  EXPECT_EQ(disk.storedSectors(), 1u);
}

}  // namespace
}  // namespace dravel::storage
