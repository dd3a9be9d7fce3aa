// A directory's sectors on a FAT whose chains run on to the volume's end:
// a directory is cut at the largest size a directory can have, its chain is
// followed once per result however often it is read, and a walk cut short
// by a stop is not taken for the whole chain.

#include <gtest/gtest.h>

#include "fat/FatDirectoryReader.h"
#include "support/FatImage.h"

namespace dravel::fat {
namespace {

constexpr std::uint64_t kFirst = 64;
constexpr std::uint32_t kDataSectors = 6000;  // clusters of one sector: more than a directory may hold

// Reads from memory and counts the requests that touch the first FAT.
class CountingSource final : public storage::SectorSource {
 public:
  CountingSource(std::vector<std::byte> bytes, std::uint64_t fatFirst, std::uint64_t fatEnd)
      : m_inner(std::move(bytes)), m_fatFirst(fatFirst), m_fatEnd(fatEnd) {}
  storage::ReadStatus read(std::uint64_t first, std::uint32_t count, std::span<std::byte> buffer) override {
    if (first < m_fatEnd && first + count > m_fatFirst) ++fatReads;
    return m_inner.read(first, count, buffer);
  }
  int fatReads = 0;

 private:
  storage::MemorySectorSource m_inner;
  std::uint64_t m_fatFirst;
  std::uint64_t m_fatEnd;
};

// A FAT32 volume whose every cluster's entry names the next one.
struct EndlessChains {
  EndlessChains() : disk(kFirst + 200 + kDataSectors), image(disk, kFirst, layout(), true) {
    for (std::uint32_t c = 3; c < 2 + kDataSectors; ++c) image.setFat(c, c + 1);
  }
  static test::FatLayout layout() {
    test::FatLayout l;
    l.reserved = 32;
    l.sectorsPerFat = 64;
    l.sectorsPerCluster = 1;
    return l;
  }
  [[nodiscard]] FatVolume volume() const {
    partitions::PartitionRecord r;
    r.spf = 64;
    r.spc = 1;
    r.cluster0Start = image.cluster0();
    r.firstFat = image.firstFat();
    r.secondFat = image.firstFat() + 64;
    r.rootStartSec = 2;
    return FatVolume{r, true, kFirst, image.cluster0() + 2 + kDataSectors};
  }
  [[nodiscard]] CountingSource source() {
    return CountingSource(disk.bytes(), image.firstFat(), image.firstFat() + 64);
  }

  test::DiskBuilder disk;
  test::FatImage image;
};

TEST(DirectorySectors, AChainPastTheLargestDirectoryIsCutThere) {
  EndlessChains v;
  auto source = v.source();
  const FatVolume volume = v.volume();
  DirectorySectors sectors(volume, source, 10, {});
  const auto all = sectors.all();
  // 65,536 entries of 32 bytes in clusters of one sector.
  ASSERT_EQ(all.size(), kMaxDirectoryBytes / 512);
  EXPECT_EQ(all.front(), v.image.clusterSector(10));
  EXPECT_EQ(all.back(), v.image.clusterSector(10 + 4095));
  EXPECT_FALSE(sectors.at(all.size()));
}

TEST(DirectorySectors, EachChainIsFollowedOncePerResult) {
  EndlessChains v;
  auto source = v.source();
  const FatVolume volume = v.volume();
  DirectoryChains chains;
  const auto readAll = [&] {
    for (const std::uint64_t folder : {10u, 500u, 3000u}) {
      DirectorySectors sectors(volume, source, folder, {}, &chains);
      EXPECT_EQ(sectors.at(0), v.image.clusterSector(static_cast<std::uint32_t>(folder)));
      EXPECT_EQ(sectors.at(100), v.image.clusterSector(static_cast<std::uint32_t>(folder + 100)));
    }
  };
  readAll();
  const int firstReads = source.fatReads;
  EXPECT_GT(firstReads, 0);
  // Read again, as the tree building, the naming and the listing do: the
  // FAT is not read again.
  readAll();
  readAll();
  EXPECT_EQ(source.fatReads, firstReads);
}

TEST(DirectorySectors, AStoppedWalkIsNotKept) {
  EndlessChains v;
  auto source = v.source();
  const FatVolume volume = v.volume();
  DirectoryChains chains;
  std::stop_source stop;
  stop.request_stop();
  DirectorySectors stopped(volume, source, 10, stop.get_token(), &chains);
  EXPECT_FALSE(stopped.at(0));
  DirectorySectors later(volume, source, 10, {}, &chains);
  EXPECT_EQ(later.all().size(), kMaxDirectoryBytes / 512);
}

}  // namespace
}  // namespace dravel::fat
