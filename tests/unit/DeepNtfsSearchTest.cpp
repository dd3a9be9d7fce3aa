// Deep Search on NTFS: the volume's base and cluster size inferred from the
// MFT's own records when the boot sectors are gone (from the sizes in record
// 0, or from where its two copies lie when those sizes lie), the values
// assumed when no record 0 is found, and a stop. On the fixture volume with
// 4 KiB clusters at sector 2048 whose boot sectors were zeroed, read into
// memory and damaged further by each test.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "deep/DeepNtfsSearch.h"
#include "ntfs/NtfsRecords.h"
#include "support/Fixtures.h"
#include "support/ResultWalk.h"

namespace dravel::deep {
namespace {

constexpr std::uint64_t kBase = 2048;
constexpr std::uint64_t kEnd = kBase + 32768;  // the first partition: 16 MiB

std::vector<std::byte> fixtureBytes() {
  std::ifstream in(test::fixtureImage("deep-ntfs"), std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// The sectors where a copy of $MFT's record begins, in order (the MFT's and
// the mirror's). Free records made by the formatter carry number 0 too.
std::vector<std::uint64_t> recordZeroCopies(const std::vector<std::byte>& disk) {
  static const std::string kName{"$\0M\0F\0T\0", 8};
  std::vector<std::uint64_t> found;
  const ByteView view(disk);
  for (std::uint64_t s = kBase; s < kEnd; ++s) {
    const auto record = *view.sub(s * 512, 1024);
    if (!record.matches(0, "FILE") || record.u32le(0x2C) != 0u) continue;
    const auto text = record.chars(0, 1024);
    if (text.find(kName) != std::string_view::npos) found.push_back(s);
  }
  return found;
}

// Where record 0's unnamed data attribute begins, counted from the record's start.
std::size_t dataAttributeOffset(const std::vector<std::byte>& disk, std::uint64_t sector) {
  ntfs::MftRecordBuffer record{};
  std::memcpy(record.data(), disk.data() + sector * 512, record.size());
  EXPECT_TRUE(ntfs::prepareRecord(record));
  for (const auto& attr : ondisk::recordAttributes(ByteView(record))) {
    if (attr.type == ondisk::kAttrData) return static_cast<std::size_t>(attr.whole.bytes().data() - record.data());
  }
  ADD_FAILURE() << "record 0 has no data attribute";
  return 0;
}

struct Ran {
  std::unique_ptr<basic::BasicSearch> search;
  basic::ScanOutcome outcome;
  [[nodiscard]] const DeepNtfsSearch& engine() const { return dynamic_cast<const DeepNtfsSearch&>(*search); }
};

Ran deepScan(std::vector<std::byte> disk, std::uint64_t blockLimit = 0, std::uint64_t first = kBase) {
  DeepInput input;
  input.scan = {"\\\\.\\PhysicalDrive9", FileSystemKind::Ntfs, first, kEnd};
  input.fallbackBase = kBase;
  Ran ran{createDeepSearch(input, test::memoryImage(std::move(disk))), {}};
  ScanContext context({}, nullptr, blockLimit);
  basic::ScanProgress quiet;
  ran.outcome = ran.search->run(context, quiet);
  return ran;
}

std::uint64_t shownSize(basic::BasicSearch& search, const std::string& path) {
  const auto shown = test::listEverything(search);
  const auto it = shown.find(path);
  return it == shown.end() ? 0 : it->second.size;
}

class DeepNtfsGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = fixtureBytes();
    if (disk.empty()) GTEST_SKIP() << "the deep-ntfs fixture is not unpacked";
    copies = recordZeroCopies(disk);
    ASSERT_EQ(copies.size(), 2u);
  }
  std::vector<std::byte> disk;
  std::vector<std::uint64_t> copies;
};

TEST_F(DeepNtfsGeometry, RecordZeroGivesBaseAndClusterSize) {
  auto ran = deepScan(disk);
  EXPECT_EQ(ran.engine().geometrySource(), NtfsGeometrySource::Inferred);
  EXPECT_EQ(ran.engine().partition().cluster0Start, kBase);
  EXPECT_EQ(ran.engine().partition().spc, 8u);
  EXPECT_EQ(shownSize(*ran.search, "Projects N4K/Alpha/src/big table.csv"), 45000u);
}

TEST_F(DeepNtfsGeometry, LyingSizesLeaveTheTwoCopiesToDecide) {
  for (const std::uint64_t copy : copies) {
    const std::size_t field = dataAttributeOffset(disk, copy) + 0x28;  // allocated size
    ASSERT_LE(field + 8, 510u) << "the field would cross the update sequence";
    const std::uint64_t lie = 3 * 512;  // a size no whole number of clusters makes
    std::memcpy(disk.data() + copy * 512 + field, &lie, sizeof lie);
  }
  auto ran = deepScan(disk);
  EXPECT_EQ(ran.engine().geometrySource(), NtfsGeometrySource::Inferred);
  EXPECT_EQ(ran.engine().partition().cluster0Start, kBase);
  EXPECT_EQ(ran.engine().partition().spc, 8u);
}

TEST_F(DeepNtfsGeometry, WithoutTheMirrorTheMftsOwnCopyDecides) {
  std::memset(disk.data() + copies[1] * 512, 0, 1024);
  auto ran = deepScan(disk);
  EXPECT_EQ(ran.engine().partition().cluster0Start, kBase);
  EXPECT_EQ(ran.engine().partition().spc, 8u);
}

TEST_F(DeepNtfsGeometry, WithoutRecordZeroTheFallbackIsAssumed) {
  for (const std::uint64_t copy : copies) std::memset(disk.data() + copy * 512, 0, 1024);
  auto ran = deepScan(disk);
  EXPECT_EQ(ran.engine().geometrySource(), NtfsGeometrySource::Assumed);
  EXPECT_EQ(ran.engine().partition().cluster0Start, kBase);
  EXPECT_EQ(ran.engine().partition().spc, 8u);
  // Folders come from the records themselves.
  EXPECT_TRUE(test::listEverything(*ran.search).contains("Projects N4K/Alpha/src"));
}

TEST_F(DeepNtfsGeometry, StopKeepsWhatWasFoundAndAttachesIt) {
  // From the disk's start the first block (512 KiB) ends before the MFT.
  auto ran = deepScan(disk, 1, 0);
  EXPECT_EQ(ran.outcome.end, ScanEnd::Stopped);
  std::size_t folders = 0;
  ran.search->readTree([&](const results::ResultTree& tree) { folders = tree.folders().size(); });
  auto whole = deepScan(disk);
  std::size_t all = 0;
  whole.search->readTree([&](const results::ResultTree& tree) { all = tree.folders().size(); });
  EXPECT_LT(folders, all);
}

}  // namespace
}  // namespace dravel::deep
