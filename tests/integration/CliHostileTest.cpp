// The command line over a small hostile FAT16 disk built in memory: a size
// far beyond the volume, names that collide once made safe, and names that
// would drive the terminal. Everything is saved, said and printed safely.

#include <gtest/gtest.h>

#include <fstream>

#include "support/CliRunner.h"
#include "support/FatImage.h"
#include "support/OracleCases.h"
#include "support/TempDir.h"

namespace dravel::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFirst = 64;
// Clusters of one sector, enough of them to make FAT16: clusters 2 to 4201.
constexpr std::uint32_t kDataSectors = 4200;
constexpr std::uint32_t kHugeFirst = 4190;  // 12 clusters before the volume's end
// Whole cylinders, and room enough after the partition's start for the
// partition walk to take it.
constexpr std::uint64_t kDiskSectors = 2 * 16065;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One FAT16 partition whose root holds:
//  - a deleted file claiming 4 GiB 12 clusters before the volume's end;
//  - "a/b" and "a_b", one name once made safe;
//  - a name with ESC, CR and the C1 control U+009B.
class HostileDisk {
 public:
  HostileDisk() : m_disk(kDiskSectors) {
    FatLayout layout;
    layout.sectorsPerCluster = 1;
    layout.totalSectors = layout.reserved + 2 * layout.sectorsPerFat + layout.rootEntries / 16 + kDataSectors;
    m_disk.mbrEntry(0, 0, 0x06, kFirst, layout.totalSectors);
    FatImage image(m_disk, kFirst, layout, false);
    DirectoryWriter root(image, image.rootSectors());
    root.add(FatEntry{"HUGE    BIN", 0x20, kHugeFirst, 0xFFFFFFFF, 0x5A67, 0x6000, true});
    file(image, root, "AB~1", u"a/b", 10, "first");
    file(image, root, "AB~2", u"a_b", 11, "second");
    file(image, root, "ESC~1   TXT", u"esc\x1b[31mred\r\u009B.txt", 12, "colour");
    m_disk.writeTo(m_image.path() / "hostile.img");
  }

  [[nodiscard]] std::vector<std::string> command(std::vector<std::string> tail) const {
    return withImage(m_image.path() / "hostile.img", std::move(tail));
  }

 private:
  static void file(FatImage& image, DirectoryWriter& root, const std::string& shortName, const std::u16string& name,
                   std::uint32_t cluster, const std::string& content) {
    root.add(FatEntry{shortName, 0x20, cluster, static_cast<std::uint32_t>(content.size())}, name);
    image.chain({cluster});
    image.disk().putText(image.clusterSector(cluster) * 512, content);
  }

  DiskBuilder m_disk;
  TempDir m_image;
};

TEST(CliHostile, ControlCharactersAreEscaped) {
  const HostileDisk disk;
  const auto r = runCli(disk.command({"basic", "0", "1"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\tesc\\x1B[31mred\\x0D\\xC2\\x9B.txt\n"), std::string::npos) << r.out;
  for (const char c : r.out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\t' || c == '\n') << "raw control character " << int{byte};
    EXPECT_NE(byte, 0x7F);
  }
}

TEST(CliHostile, EveryFileIsSavedAndWhatIsNotWholeIsSaid) {
  const HostileDisk disk;
  TempDir dest;
  const auto r = runCli(disk.command({"save", "0", "1", dest.path().string()}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The one folder is the (empty) folder of lost folders.
  EXPECT_EQ(r.out, "saved 4 files in 1 folders, " + std::to_string(12 * 512 + 5 + 6 + 6) + " bytes\n");
  // Consecutive clusters up to the volume's end, not 4 GiB of zeros.
  EXPECT_EQ(fs::file_size(dest / "_UGE.BIN"), 12u * 512);
  EXPECT_NE(r.err.find("note: _UGE.BIN: truncated to 6144 bytes"), std::string::npos) << r.err;
  EXPECT_EQ(readText(dest / "a_b"), "first");
  EXPECT_EQ(readText(dest / "a_b_dd_1"), "second");
  EXPECT_NE(r.err.find("note: a_b_dd_1: saved under this name"), std::string::npos) << r.err;
  EXPECT_EQ(readText(dest / "esc_[31mred_\u009B.txt"), "colour");

  // Again into the same folder: every file exists and is skipped, and said so.
  const auto again = runCli(disk.command({"save", "0", "1", dest.path().string()}));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.out, "saved 0 files in 1 folders, 0 bytes\n");
  EXPECT_NE(again.err.find("skipped: a_b: it exists already"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("skipped: esc_[31mred_\\xC2\\x9B.txt: it exists already"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("4 of 4 files were not saved"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace dravel::test
