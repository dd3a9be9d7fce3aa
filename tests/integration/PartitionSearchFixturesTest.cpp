// The partition search on disks whose table was wiped the way it happens to
// users: every partition comes back with its file system, first and end
// sector, and a Basic Search of it gives what a Basic Search of the intact
// disk gives. The project's images are made by tests/fixtures/make-images.sh
// (lost-cylinders, lost-aligned, gpt-lost); the reference set's
// lost-partition is checked when it is there.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <tuple>

#include "support/CliRunner.h"
#include "support/Fixtures.h"
#include "support/Manifest.h"
#include "support/OracleCases.h"
#include "support/TempDir.h"

namespace dravel::test {
namespace {

namespace fs = std::filesystem;
using Listed = std::tuple<std::string, std::uint64_t, std::uint64_t>;  // file system, first, end

const fs::path kImages = fs::path(DRAVEL_SOURCE_DIR) / "tests" / "fixtures" / "images";

std::set<Listed> rowsOf(const CliResult& r) {
  std::set<Listed> out;
  for (const auto& row : r.rows()) {
    if (row.size() == 5) out.insert({row[2], std::stoull(row[3]), std::stoull(row[4])});
  }
  return out;
}

// The last sector fsstat gives a volume ("Total Range: 0 - 81899"), plus one.
std::uint64_t fsstatSectors(const FsstatReport& report) {
  for (const char* field : {"Total Range", "Total Sector Range"}) {
    const auto it = report.fields.find(field);
    if (it != report.fields.end()) return std::stoull(it->second.substr(it->second.find('-') + 1)) + 1;
  }
  ADD_FAILURE() << "fsstat reports no total range";
  return 0;
}

// Where a volume found by its boot sector ends: a FAT volume where fsstat
// says; an NTFS volume one sector later (its backup boot sector, which the
// NTFS total leaves out and fsstat with it).
std::uint64_t volumeEnd(const std::string& fs, std::uint64_t start, const FsstatReport& report) {
  return start + fsstatSectors(report) + (fs == "NTFS" ? 1 : 0);
}

// A copy of `image` with an MBR written from `partitionsTsv`: the disk as it
// was before its table was wiped.
fs::path withTable(const fs::path& image, const fs::path& partitionsTsv, const TempDir& dir) {
  const fs::path copy = dir / (image.stem().string() + "-intact.img");
  fs::copy_file(image, copy);
  std::fstream out(copy, std::ios::binary | std::ios::in | std::ios::out);
  int slot = 0;
  for (const auto& row : readTsv(partitionsTsv)) {
    std::array<unsigned char, 16> entry{};
    entry[4] = static_cast<unsigned char>(std::stoul(row.at("type"), nullptr, 16));
    const auto first = static_cast<std::uint32_t>(std::stoull(row.at("start")));
    const auto count = static_cast<std::uint32_t>(std::stoull(row.at("sectors")));
    for (int i = 0; i < 4; ++i) {
      entry[static_cast<std::size_t>(8 + i)] = static_cast<unsigned char>(first >> (8 * i));
      entry[static_cast<std::size_t>(12 + i)] = static_cast<unsigned char>(count >> (8 * i));
    }
    out.seekp(0x1BE + 16 * slot++);
    out.write(reinterpret_cast<const char*>(entry.data()), entry.size());
  }
  out.seekp(510);
  out.write("\x55\xAA", 2);
  return copy;
}

// `basic` output with the clock left out: the folder of orphans is stamped
// with the time of the scan.
std::vector<std::vector<std::string>> listing(const CliResult& r) {
  auto rows = r.rows();
  for (auto& row : rows) {
    if (row.size() == 7 && row[6] == "ORV_Miscellaneous") row[3] = row[4] = "-";
  }
  return rows;
}

struct LostDisk {
  std::string name;
  std::string described;  // the image whose partitions.tsv and oracles describe it
  bool fromGpt;           // its partitions come from the backup GPT: the table's ends
};

void PrintTo(const LostDisk& d, std::ostream* os) { *os << d.name; }

class LostTable : public ::testing::TestWithParam<LostDisk> {
 protected:
  [[nodiscard]] fs::path image() const { return fixtureImage(GetParam().name); }
  [[nodiscard]] fs::path described(const std::string& suffix) const { return kImages / (GetParam().described + suffix); }
  [[nodiscard]] std::vector<std::map<std::string, std::string>> formatted() const {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& row : readTsv(described(".partitions.tsv"))) {
      const auto& fs = row.at("fs");
      if (fs == "FAT16" || fs == "FAT32" || fs == "NTFS") out.push_back(row);
    }
    return out;
  }
  [[nodiscard]] fs::path intact(const TempDir& dir) const {
    if (GetParam().fromGpt) return fixtureImage(GetParam().described);
    return withTable(image(), described(".partitions.tsv"), dir);
  }
};

TEST_P(LostTable, FindsEveryPartitionWithItsFileSystemAndSectors) {
  EXPECT_TRUE(runCli(withImage(image(), {"partitions"})).rows().empty()) << "the table is not wiped";
  std::set<Listed> expected;
  for (const auto& row : formatted()) {
    const auto& fs = row.at("fs");
    const auto start = std::stoull(row.at("start"));
    const auto oracle = described("-p" + row.at("number") + ".fsstat.txt");
    expected.insert({fs, start,
                     GetParam().fromGpt ? start + std::stoull(row.at("sectors"))
                                        : volumeEnd(fs, start, readFsstat(oracle, start))});
  }
  const auto r = runCli(withImage(image(), {"find-partitions", "0"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(rowsOf(r), expected);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_P(LostTable, ABasicSearchOfAFoundPartitionIsThatOfTheIntactDisk) {
  TempDir dir;
  const fs::path whole = intact(dir);
  const auto found = runCli(withImage(image(), {"find-partitions", "0"})).rows();
  const auto table = runCli(withImage(whole, {"partitions"})).rows();
  ASSERT_EQ(found.size(), formatted().size());
  for (const auto& f : found) {
    SCOPED_TRACE(GetParam().name + " partition at " + f.at(3));
    const auto same = std::find_if(table.begin(), table.end(), [&](const auto& t) { return t.at(3) == f.at(3); });
    ASSERT_NE(same, table.end());
    const auto before = runCli(withImage(whole, {"basic", "0", same->at(1)}));
    const auto after = runCli(withImage(image(), {"basic", "--find-partitions", "0", f.at(1)}));
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_FALSE(after.out.empty());
    EXPECT_EQ(listing(after), listing(before));
  }
}

TEST_P(LostTable, FoundPartitionsAreNumberedAfterTheTablesOwnAndTakeTheirParameters) {
  const auto r = runCli(withImage(image(), {"params", "0", "1", "--find-partitions"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.lines().front(), "FileSystem\t" + formatted().front().at("fs"));
}

INSTANTIATE_TEST_SUITE_P(Images, LostTable,
                         ::testing::Values(LostDisk{"lost-cylinders", "lost-cylinders", false},
                                           LostDisk{"lost-aligned", "lost-aligned", false},
                                           LostDisk{"gpt-lost", "gpt-mixed", true}),
                         [](const auto& paramInfo) {
                           std::string name = paramInfo.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(PartitionSearchCli, AnIntactDiskHasNothingMoreToFind) {
  const auto r = runCli(withFixtureImages({"find-partitions", "1"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(PartitionSearchCli, FindingNeedsADisk) {
  EXPECT_EQ(runCli(withFixtureImages({"find-partitions"})).exitCode, 2);
  EXPECT_EQ(runCli(withFixtureImages({"find-partitions", "7"})).exitCode, 1);
  EXPECT_EQ(runCli(withFixtureImages({"basic", "--volume", "E", "--find-partitions"})).exitCode, 2);
}

TEST(PartitionSearchCli, TheReferenceLostPartition) {
  const auto image = sharedImage("lost-partition");
  if (image.empty()) GTEST_SKIP() << "reference image lost-partition is not available";
  const auto manifest = readManifest(sharedFixturesDir() / "MANIFEST.md").at("lost-partition");
  ASSERT_EQ(manifest.reports.size(), 1u);
  const auto& report = manifest.reports.front();
  const auto r = runCli(withImage(image, {"find-partitions", "0"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::uint64_t start = report.partitionStart;
  EXPECT_EQ(rowsOf(r), (std::set<Listed>{{"FAT32", start, volumeEnd("FAT32", start, report)}}));
}

}  // namespace
}  // namespace dravel::test
