// Deep Search on FAT volumes built in memory: the boot-sector marks, the
// lone boot sector that stands for a file system only when its root holds
// files, two file systems with the same cluster numbers kept apart, the FATs
// found for an inferred file system, a stop, and a device that is gone.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "deep/DeepFatSearch.h"
#include "deep/FatSectorScan.h"
#include "support/FatImage.h"
#include "support/Fixtures.h"
#include "support/ResultWalk.h"

namespace dravel::deep {
namespace {

using test::DirectoryWriter;
using test::FatEntry;

test::FatLayout fat32Layout() {
  test::FatLayout l;
  l.reserved = 32;
  l.sectorsPerFat = 16;
  l.sectorsPerCluster = 1;
  l.rootCluster = 2;
  l.totalSectors = 4000;
  return l;
}

test::FatLayout fat16Layout() {
  test::FatLayout l;
  l.reserved = 4;
  l.sectorsPerFat = 32;
  l.sectorsPerCluster = 4;
  l.rootEntries = 512;
  l.totalSectors = 8000;
  return l;
}

std::unique_ptr<basic::BasicSearch> deepSearch(test::DiskBuilder& disk, FileSystemKind kind, std::uint64_t first,
                                               std::uint64_t end) {
  DeepInput input;
  input.scan = {"\\\\.\\PhysicalDrive9", kind, first, end};
  return createDeepSearch(input, test::memoryImage(disk.bytes()));
}

basic::ScanOutcome run(basic::BasicSearch& search, std::uint64_t blockLimit = 0) {
  ScanContext context({}, nullptr, blockLimit);
  basic::ScanProgress quiet;
  return search.run(context, quiet);
}

const std::vector<FoundFileSystem>& fileSystemsOf(const basic::BasicSearch& search) {
  return dynamic_cast<const DeepFatSearch&>(search).fileSystems();
}

TEST(DeepFatSectors, BootSectorMarksAndSizes) {
  test::DiskBuilder disk(64);
  auto layout = fat16Layout();
  layout.totalSectors = 0;
  disk.fat16(1, layout);
  disk.put16(512 + 0x13, 30000);  // a small volume's count is in the 16-bit field
  const auto sector = [&](std::uint64_t n) { return *ByteView(disk.bytes()).sub(n * 512, 512); };
  const auto row = fatBootRowAt(sector(1), 1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->kind, FileSystemKind::Fat16);
  EXPECT_EQ(row->endSector, 1u + 30000u);
  EXPECT_EQ(row->cluster0Start, 1u + 4 + 32 + 2 * 32 - 2 * 4);

  disk.put8(512 + 0x0D, 3);  // three sectors a cluster make no volume
  EXPECT_FALSE(fatBootRowAt(sector(1), 1));
  disk.put8(512 + 0x0D, 4);
  disk.put8(512 + 511, 0);  // no signature
  EXPECT_FALSE(fatBootRowAt(sector(1), 1));
}

TEST(DeepFatSectors, DotEntryNamingNoDataClusterIsNoDirectory) {
  test::DiskBuilder disk(400);
  test::FatImage image(disk, 0, fat16Layout(), false, false);
  image.directoryCluster(5, 0);
  const auto first = image.clusterSector(5);
  ASSERT_TRUE(lostDirectoryAt(*ByteView(disk.bytes()).sub(first * 512, 512), first));
  disk.put16(first * 512 + 26, 1);  // "." names cluster 1
  EXPECT_FALSE(lostDirectoryAt(*ByteView(disk.bytes()).sub(first * 512, 512), first));
}

// A FAT16 volume with a boot sector and no directory cluster: it stands for
// a file system only when its root shows two named files.
class LoneBootSector : public ::testing::TestWithParam<int> {};

TEST_P(LoneBootSector, CountsWhenItsRootHoldsTwoFiles) {
  test::DiskBuilder disk(9000);
  test::FatImage image(disk, 0, fat16Layout(), false);
  DirectoryWriter root(image, image.rootSectors());
  const int files = GetParam();
  for (int i = 0; i < files; ++i) root.add(FatEntry{"FILE" + std::to_string(i) + "   TXT", 0x20, 0, 10});
  auto search = deepSearch(disk, FileSystemKind::Fat16, 0, 9000);
  const auto outcome = run(*search);
  EXPECT_EQ(outcome.end, ScanEnd::Completed);
  EXPECT_EQ(fileSystemsOf(*search).size(), files >= 2 ? 1u : 0u);
  std::size_t shownFiles = 0;
  for (const auto& [path, row] : test::listEverything(*search)) shownFiles += row.folder ? 0 : 1;
  EXPECT_EQ(shownFiles, files >= 2 ? static_cast<std::size_t>(files) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, LoneBootSector, ::testing::Values(1, 2));

// Two FAT32 volumes without boot sectors, whose folders use the same
// cluster numbers: each file system's subfolder hangs under its own parent.
TEST(DeepFatSearch, SameClusterNumbersOfTwoFileSystemsAreKeptApart) {
  test::DiskBuilder disk(12000);
  test::FatImage first(disk, 100, fat32Layout(), true, false);
  test::FatImage second(disk, 6000, fat32Layout(), true, false);
  for (auto* image : {&first, &second}) {
    image->directoryCluster(2 + 20, 0);  // a root-level folder (its name went with the root)
    image->directoryCluster(2 + 30, 22);
    DirectoryWriter parent(*image, image->sectorsOf({22}), 2);
    parent.add(FatEntry{image == &first ? "FIRST" : "SECOND", 0x10, 32});
    image->chain({40, 41});
    DirectoryWriter files(*image, image->sectorsOf({32}), 2);
    files.add(FatEntry{image == &first ? "ONE     TXT" : "TWO     TXT", 0x20, 40, 700});
  }
  auto search = deepSearch(disk, FileSystemKind::Fat32, 0, 12000);
  run(*search);
  const auto& found = fileSystemsOf(*search);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].geometry.cluster0Start, first.cluster0());
  EXPECT_EQ(found[1].geometry.cluster0Start, second.cluster0());
  // The FATs were found in front of each data area.
  EXPECT_EQ(found[0].geometry.firstFat, first.firstFat());
  EXPECT_EQ(found[1].geometry.firstFat, second.firstFat());

  const auto shown = test::listEverything(*search);
  std::set<std::string> paths;
  for (const auto& [path, row] : shown) paths.insert(path.substr(path.find('/') + 1));
  EXPECT_TRUE(paths.contains("FIRST/ONE.TXT"));
  EXPECT_TRUE(paths.contains("SECOND/TWO.TXT"));
  EXPECT_FALSE(paths.contains("FIRST/TWO.TXT"));
  std::size_t subfolders = 0;
  for (const auto& [path, row] : shown) {
    if (path.ends_with("/FIRST") || path.ends_with("/SECOND")) {
      ++subfolders;
      EXPECT_EQ(std::count(path.begin(), path.end(), '/'), 1) << path;
    }
  }
  EXPECT_EQ(subfolders, 2u);
}

TEST(DeepFatSearch, StopBuildsTheTreeFromWhatWasFound) {
  test::DiskBuilder disk(6000);
  auto layout = fat32Layout();
  layout.sectorsPerFat = 64;
  test::FatImage image(disk, 0, layout, true, false);
  image.directoryCluster(10, 0);
  image.directoryCluster(12, 10);
  image.directoryCluster(4000, 0);  // far beyond the first block
  image.directoryCluster(4001, 0);
  auto search = deepSearch(disk, FileSystemKind::Fat32, 0, 6000);
  const auto outcome = run(*search, 1);
  EXPECT_EQ(outcome.end, ScanEnd::Stopped);
  ASSERT_EQ(fileSystemsOf(*search).size(), 1u);
  std::size_t folders = 0;
  search->readTree([&](const results::ResultTree& tree) { folders = tree.folders().size(); });
  EXPECT_EQ(folders, 3u);  // the orphan folder and the two found before the stop
}

// Root of a result with two file systems: the root-level folders once, then
// the first file system's root files, then the second's, each file row
// naming the file system it belongs to.
TEST(DeepFatSearch, RootListsEachFileSystemsFilesInTurn) {
  std::ifstream in(test::fixtureImage("deep-fat16x2"), std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(chars.empty());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  DeepInput input;
  input.scan = {"\\\\.\\PhysicalDrive9", FileSystemKind::Fat16, 0, bytes.size() / 512};
  auto search = createDeepSearch(input, test::memoryImage(std::move(bytes)));
  run(*search);
  ASSERT_EQ(fileSystemsOf(*search).size(), 2u);
  results::NodeId root = results::kNoNode;
  search->readTree([&](const results::ResultTree& tree) { root = tree.firstItem(); });
  std::vector<std::string> listed;
  for (const auto& row : test::listFolder(*search, root)) {
    listed.push_back(row.folder ? "dir " + row.name : std::to_string(results::rowVolume(row)) + " " + row.name);
  }
  // Folders in the order they went into the tree: the orphan folder with
  // the first file system.
  EXPECT_EQ(listed, (std::vector<std::string>{"dir Projects S16", "dir Photos S16", "dir ORV_Miscellaneous",
                                              "dir Projects L16", "dir Photos L16", "0 SMALL16",
                                              "0 Top S16.txt", "1 LARGE16", "1 Top L16.txt"}));
}

TEST(DeepFatSearch, DeviceThatDoesNotOpenEndsTheScan) {
  DeepInput input;
  input.scan = {"\\\\.\\PhysicalDrive9", FileSystemKind::Fat32, 0, 100};
  auto search = createDeepSearch(input, [] { return std::unique_ptr<storage::SectorSource>(); });
  EXPECT_EQ(run(*search).end, ScanEnd::DeviceUnavailable);
}

}  // namespace
}  // namespace dravel::deep
