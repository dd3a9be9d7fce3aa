#include <gtest/gtest.h>

#include <vector>

#include "partitions/PartitionCandidates.h"

namespace dravel::partitions {
namespace {

std::vector<std::uint64_t> all(const DiskGeometry& geometry, std::uint64_t end) {
  PartitionCandidates candidates(geometry, end);
  std::vector<std::uint64_t> out;
  while (const auto s = candidates.next()) out.push_back(*s);
  return out;
}

TEST(PartitionCandidates, CylinderAndMebibyteBoundariesInAscendingOrderOnce) {
  // Three cylinders of 255 × 63 (48195 sectors) and a medium a little longer.
  const DiskGeometry g{3, 255, 63};
  const auto sectors = all(g, 50000);
  std::vector<std::uint64_t> expected{0, 63};
  for (std::uint64_t s = 2048; s < 50000; s += 2048) expected.push_back(s);
  for (std::uint64_t c : {16065u, 16128u, 32130u, 32193u}) expected.push_back(c);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sectors, expected);  // 1 MiB boundaries past the last whole cylinder are there too
}

TEST(PartitionCandidates, WithoutGeometryOnlyTheMebibytes) {
  EXPECT_EQ(all(DiskGeometry{}, 6145), (std::vector<std::uint64_t>{0, 2048, 4096, 6144}));
  EXPECT_TRUE(all(DiskGeometry{10, 255, 63}, 0).empty());
}

TEST(PartitionCandidates, OddGeometriesNameNoSectorTwice) {
  // One head: the track is the whole cylinder, so "after the first track" is the next cylinder.
  const auto sectors = all(DiskGeometry{4, 1, 63}, 300);
  EXPECT_EQ(sectors, (std::vector<std::uint64_t>{0, 63, 126, 189, 252}));
}

TEST(StandardGeometry, TranslatesToTheHeadsAndSectorsOfTheCylinderWalk) {
  struct Case {
    DiskGeometry reported;
    std::uint64_t cylinders;
  };
  const Case cases[] = {
      {{1950, 255, 63}, 1950},          // already standard
      {{30000, 64, 32}, 3824},          // 32 sectors per track: 61440000 sectors ÷ 16065
      {{0, 255, 32}, 0},
      {{UINT64_MAX, 255, 32}, 0},       // a product that does not fit is no geometry
  };
  for (const auto& c : cases) {
    const auto g = standardGeometry(c.reported);
    EXPECT_EQ(g.cylinders, c.cylinders) << c.reported.cylinders;
    EXPECT_EQ(g.tracksPerCylinder, 255u);
    EXPECT_EQ(g.sectorsPerTrack, 63u);
  }
}

}  // namespace
}  // namespace dravel::partitions
