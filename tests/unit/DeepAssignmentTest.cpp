// Which file systems a range holds and which directory belongs to which:
// the boot-sector pass, the pair pass and the FAT32 promotion, checked case
// by case and against the rule written out the slow way on random tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "deep/Assignment.h"

namespace dravel::deep {
namespace {

LostDirectory dir(std::uint64_t sector, std::uint32_t self) {
  LostDirectory d;
  d.sector = sector;
  d.self = self;
  return d;
}

FatBootRow boot(std::uint64_t sector, std::uint32_t spc, std::uint64_t cluster0, std::uint64_t end,
                FileSystemKind kind = FileSystemKind::Fat32) {
  FatBootRow b;
  b.sector = sector;
  b.spc = spc;
  b.cluster0Start = cluster0;
  b.endSector = end;
  b.kind = kind;
  return b;
}

// The rule as written: the first undecided row, every later undecided row
// in table order until one makes a usable pair, then every undecided row
// anywhere that fits that geometry. Quadratic, for small tables only.
std::vector<FoundFileSystem> assignSlowly(const std::vector<FatBootRow>& boots, std::vector<LostDirectory>& rows,
                                          FileSystemKind chosen) {
  std::vector<FoundFileSystem> found;
  for (const auto& b : boots) {
    std::optional<std::uint32_t> added;
    for (auto& d : rows) {
      if (d.fileSystem != kUndecided || d.sector < b.cluster0Start || d.sector > b.endSector) continue;
      if (std::uint64_t{d.self} * b.spc + b.cluster0Start != d.sector) continue;
      if (!added) {
        found.push_back({b, GeometrySource::BootSector});
        added = static_cast<std::uint32_t>(found.size() - 1);
      }
      d.fileSystem = *added;
      d.cluster0Start = b.cluster0Start;
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].fileSystem != kUndecided) continue;
    const std::uint64_t c1 = rows[i].self, s1 = rows[i].sector;
    std::optional<std::pair<std::size_t, std::uint64_t>> pair;
    for (std::size_t j = i + 1; j < rows.size() && !pair; ++j) {
      if (rows[j].fileSystem != kUndecided) continue;
      const std::uint64_t c2 = rows[j].self, s2 = rows[j].sector;
      if (!(c2 > c1 && s2 > s1 && s2 > c2 && s1 > c2) || (s2 - s1) % (c2 - c1) != 0) continue;
      const std::uint64_t spc = (s2 - s1) / (c2 - c1);
      const bool size = std::find(kClusterSizes.begin(), kClusterSizes.end(), spc) != kClusterSizes.end();
      if (size && c1 * spc < s1 && c2 * spc < s2) pair = {j, spc};
    }
    if (!pair) {
      rows[i].fileSystem = kNoFileSystem;
      continue;
    }
    const std::uint64_t spc = pair->second, c0 = s1 - c1 * spc;
    FatBootRow g;
    g.spc = static_cast<std::uint32_t>(spc);
    g.cluster0Start = c0;
    g.kind = chosen;
    found.push_back({g, GeometrySource::Inferred});
    const auto index = static_cast<std::uint32_t>(found.size() - 1);
    std::uint32_t largest = rows[pair->first].self;
    for (auto& d : rows) {
      if (d.fileSystem != kUndecided || std::uint64_t{d.self} * spc + c0 != d.sector) continue;
      d.fileSystem = index;
      d.cluster0Start = c0;
      largest = std::max(largest, d.self);
    }
    if (largest > kLargestFat16Cluster) found.back().geometry.kind = FileSystemKind::Fat32;
  }
  return found;
}

std::vector<FoundFileSystem> assign(const std::vector<FatBootRow>& boots, std::vector<LostDirectory>& rows,
                                    FileSystemKind chosen = FileSystemKind::Fat32) {
  return assignFileSystems(boots, rows, chosen, noProgress());
}

TEST(DeepAssignment, BackupBootSectorAddsNoSecondFileSystem) {
  // A FAT32 volume at 2048 (cluster 0 at 4000, 8 sectors a cluster) and its
  // backup boot sector six sectors later, whose geometry is six sectors off.
  std::vector<LostDirectory> rows{dir(4000 + 3 * 8, 3), dir(4000 + 9 * 8, 9)};
  const auto found = assign({boot(2048, 8, 4000, 100000), boot(2054, 8, 4006, 100006)}, rows);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].geometry.sector, 2048u);
  EXPECT_EQ(found[0].source, GeometrySource::BootSector);
  for (const auto& d : rows) EXPECT_EQ(d.fileSystem, 0u);
}

TEST(DeepAssignment, DirectoryPastTheBootSectorsEndIsLeftToThePairs) {
  std::vector<LostDirectory> rows{dir(4000 + 3 * 8, 3), dir(4000 + 9 * 8, 9)};
  const auto found = assign({boot(2048, 8, 4000, 4000 + 5 * 8)}, rows);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(rows[0].fileSystem, 0u);
  // The lone directory past the end finds no partner.
  EXPECT_EQ(rows[1].fileSystem, kNoFileSystem);
}

struct PairCase {
  std::string name;
  std::vector<LostDirectory> rows;
  std::vector<std::uint32_t> expected;  // file system per row
  std::size_t fileSystems;
};

class DeepPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(DeepPairs, AssignRowsAsTheRuleDoes) {
  auto rows = GetParam().rows;
  const auto found = assign({}, rows);
  EXPECT_EQ(found.size(), GetParam().fileSystems);
  std::vector<std::uint32_t> got;
  for (const auto& d : rows) got.push_back(d.fileSystem);
  EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeepPairs,
    ::testing::Values(
        PairCase{"LoneDirectoryIsShownNowhere", {dir(5000, 10)}, {kNoFileSystem}, 0},
        PairCase{"SameClusterCannotPair", {dir(5000, 10), dir(6000, 10)}, {kNoFileSystem, kNoFileSystem}, 0},
        PairCase{"ClusterSizeMustBeAPowerOfTwo", {dir(5000, 10), dir(5003, 11)}, {kNoFileSystem, kNoFileSystem}, 0},
        PairCase{"ThirdRowOfTheGeometryJoins",
                 {dir(1000 + 5 * 4, 5), dir(1000 + 9 * 4, 9), dir(1000 + 7 * 4, 7)},
                 {0, 0, 0},
                 1},
        PairCase{"TwoGeometriesTwoFileSystems",
                 {dir(1000 + 5 * 4, 5), dir(3000 + 2 * 8, 2), dir(1000 + 9 * 4, 9), dir(3000 + 6 * 8, 6)},
                 {0, 1, 0, 1},
                 2},
        // Cluster 0 would lie before sector 0.
        PairCase{"ClusterZeroBeforeTheDisk", {dir(10, 20), dir(12, 21)}, {kNoFileSystem, kNoFileSystem}, 0}),
    [](const auto& param) { return param.param.name; });

TEST(DeepAssignment, TooManyClustersForFat16MakeTheFileSystemFat32) {
  // A pair is usable only while its first directory's sector lies past the
  // second's cluster number.
  std::vector<LostDirectory> rows{dir(100000 + 3, 3), dir(100000 + 65537, 65537)};
  const auto promoted = assign({}, rows, FileSystemKind::Fat16);
  ASSERT_EQ(promoted.size(), 1u);
  EXPECT_EQ(promoted[0].geometry.kind, FileSystemKind::Fat32);
  std::vector<LostDirectory> small{dir(100000 + 3, 3), dir(100000 + 65536, 65536)};
  EXPECT_EQ(assign({}, small, FileSystemKind::Fat16)[0].geometry.kind, FileSystemKind::Fat16);
}

// Random tables of a few true geometries, noise and stray boot sectors, in
// sector order as the scan finds them: the indexed passes decide every row
// and find every file system exactly as the rule written out does.
TEST(DeepAssignment, EqualsTheQuadraticRuleOnRandomTables) {
  std::mt19937_64 random(20240501);
  for (int round = 0; round < 400; ++round) {
    std::vector<LostDirectory> rows;
    std::vector<FatBootRow> boots;
    const int geometries = 1 + static_cast<int>(random() % 3);
    for (int g = 0; g < geometries; ++g) {
      const std::uint32_t spc = kClusterSizes[random() % kClusterSizes.size()];
      const std::uint64_t c0 = 100 + random() % 5000;
      for (int n = static_cast<int>(random() % 8); n > 0; --n) {
        const auto self = static_cast<std::uint32_t>(2 + random() % 400);
        rows.push_back(dir(c0 + std::uint64_t{self} * spc, self));
      }
      if (random() % 3 == 0) boots.push_back(boot(c0 / 2, spc, c0, c0 + 200 * spc + random() % 4000));
    }
    for (int n = static_cast<int>(random() % 6); n > 0; --n) {
      rows.push_back(dir(random() % 60000, static_cast<std::uint32_t>(2 + random() % 70000)));
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.sector < b.sector; });
    rows.erase(std::unique(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.sector == b.sector; }),
               rows.end());
    auto slowRows = rows;
    const auto chosen = random() % 2 == 0 ? FileSystemKind::Fat16 : FileSystemKind::Fat32;
    const auto expected = assignSlowly(boots, slowRows, chosen);
    const auto found = assign(boots, rows, chosen);
    ASSERT_EQ(found.size(), expected.size()) << "round " << round;
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].source, expected[k].source) << "round " << round;
      EXPECT_EQ(found[k].geometry.spc, expected[k].geometry.spc) << "round " << round;
      EXPECT_EQ(found[k].geometry.cluster0Start, expected[k].geometry.cluster0Start) << "round " << round;
      EXPECT_EQ(found[k].geometry.kind, expected[k].geometry.kind) << "round " << round;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].fileSystem, slowRows[i].fileSystem) << "round " << round << " row " << i;
      EXPECT_EQ(rows[i].cluster0Start, slowRows[i].cluster0Start) << "round " << round << " row " << i;
    }
  }
}

}  // namespace
}  // namespace dravel::deep
