// What real NTFS volumes hold beyond one name per file: hard links, names
// and data in extension records (through a resident or a non-resident
// attribute list), and records reused after their folder was deleted.

#include <gtest/gtest.h>

#include "basic/BasicSearch.h"
#include "support/DiskBuilder.h"
#include "support/NtfsImage.h"
#include "support/ResultWalk.h"

namespace dravel::basic {
namespace {

using test::DiskBuilder;
using test::FileNameFields;
using test::kDeletedFile;
using test::kDeletedFolder;
using test::kFile;
using test::MftRecordBuilder;
using test::NtfsVolume;
using test::NtfsVolumeLayout;

NtfsVolumeLayout layout() {
  NtfsVolumeLayout l;
  l.mftRuns = {{4, 8}};
  return l;
}

MftRecordBuilder folder(std::uint32_t parent, std::u16string name, std::uint16_t flags = test::kFolder) {
  return test::folderRecord(parent, std::move(name), flags);
}

FileNameFields nameIn(std::uint32_t parent, std::u16string name, std::uint16_t parentSequence = 1,
                      std::uint8_t nameSpace = 1) {
  FileNameFields f;
  f.parent = parent;
  f.name = std::move(name);
  f.sequence = parentSequence;
  f.nameSpace = nameSpace;
  return f;
}

std::map<std::string, results::ContentRow> shown(DiskBuilder& disk, const NtfsVolume& volume) {
  auto search = BasicSearch::create(volume.input(), test::memoryImage(disk.bytes()));
  ScanContext context;
  ScanProgress quiet;
  (void)search->run(context, quiet);
  std::map<std::string, results::ContentRow> rows;
  for (auto& [path, row] : test::listEverything(*search)) {
    if (!path.starts_with("$")) rows.emplace(path, row);
  }
  return rows;
}

std::set<std::string> pathsOf(const std::map<std::string, results::ContentRow>& rows) {
  std::set<std::string> out;
  for (const auto& [path, row] : rows) out.insert(path);
  return out;
}

TEST(NtfsLinks, EveryNameOfAFileIsAnEntryOfItsFolder) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(5, u"A"));
  volume.put(17, folder(5, u"B"));
  volume.put(18, MftRecordBuilder(kFile)
                     .fileName(nameIn(16, u"original.txt", 1, 0))
                     .fileName(nameIn(17, u"link.txt", 1, 0))
                     .fileName(nameIn(16, u"Second Name.txt"))
                     .fileName(nameIn(16, u"SECOND~1.TXT", 1, 2))
                     .residentData(40));
  const auto rows = shown(disk, volume);
  EXPECT_EQ(pathsOf(rows), (std::set<std::string>{"A", "A/Second Name.txt", "A/original.txt", "B", "B/link.txt",
                                                  "ORV_Miscellaneous"}));
  for (const char* path : {"A/original.txt", "B/link.txt", "A/Second Name.txt"}) {
    EXPECT_EQ(rows.at(path).id, 18u) << path;
    EXPECT_EQ(rows.at(path).size, 40u) << path;
  }
}

// The base record holds the list; the names and the data sit in extension
// records, as the Linux drivers write a file with many names.
TEST(NtfsLinks, NamesAndDataInExtensionRecordsThroughAResidentList) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(5, u"Docs"));
  volume.put(20, MftRecordBuilder(kFile).attributeList({{0x30, 21}, {0x30, 22}, {0x80, 22}}));
  volume.put(21, MftRecordBuilder(kFile).baseRecord(20).fileName(16, u"first.txt"));
  volume.put(22, MftRecordBuilder(kFile).baseRecord(20).fileName(16, u"second.txt").residentData(77));
  const auto rows = shown(disk, volume);
  EXPECT_EQ(pathsOf(rows), (std::set<std::string>{"Docs", "Docs/first.txt", "Docs/second.txt", "ORV_Miscellaneous"}));
  EXPECT_EQ(rows.at("Docs/first.txt").size, 77u);
}

// A file with too many names for its own record keeps its list outside it.
TEST(NtfsLinks, NamesThroughANonResidentList) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(5, u"Many"));
  const auto list = test::attributeListBytes({{0x30, 21}, {0x30, 22}});
  constexpr std::uint64_t kListCluster = 300;
  for (std::size_t i = 0; i < list.size(); ++i) disk.put8(kListCluster * 8 * 512 + i, list[i]);
  volume.put(20, MftRecordBuilder(kFile)
                     .fileName(16, u"f0.txt")
                     .nonResidentAttributeList(list.size(), test::encodeRuns({{kListCluster, 1}}))
                     .residentData(5));
  volume.put(21, MftRecordBuilder(kFile).baseRecord(20).fileName(16, u"f1.txt"));
  volume.put(22, MftRecordBuilder(kFile).baseRecord(20).fileName(16, u"f2.txt"));
  EXPECT_EQ(pathsOf(shown(disk, volume)),
            (std::set<std::string>{"Many", "Many/f0.txt", "Many/f1.txt", "Many/f2.txt", "ORV_Miscellaneous"}));
}

// Folder 16 was deleted with its files and its record was used again,
// for a file (record sequence 3) or another folder: the deleted files name
// it under the sequence number it had (1, bumped to 2 when freed).
TEST(NtfsLinks, FilesOfAFolderWhoseRecordWasReusedAreOrphans) {
  for (const bool reusedByFolder : {false, true}) {
    DiskBuilder disk(4200);
    NtfsVolume volume(disk, layout());
    if (reusedByFolder) {
      volume.put(16, folder(5, u"New Folder").sequence(3));
    } else {
      volume.put(16, MftRecordBuilder(kFile).sequence(3).fileName(5, u"new.txt").residentData(3));
    }
    volume.put(17, MftRecordBuilder(kDeletedFile).sequence(2).fileName(nameIn(16, u"lost.txt")).residentData(9));
    volume.put(18, folder(16, u"Lost Folder", kDeletedFolder).sequence(2));
    const auto rows = shown(disk, volume);
    EXPECT_TRUE(rows.contains("ORV_Miscellaneous/lost.txt")) << reusedByFolder;
    EXPECT_TRUE(rows.contains("ORV_Miscellaneous/Lost Folder")) << reusedByFolder;
    EXPECT_FALSE(rows.contains("New Folder/lost.txt"));
    EXPECT_FALSE(rows.contains("New Folder/Lost Folder"));
  }
}

// A deleted folder's record carries the next sequence number: its deleted
// files, made under the one before, still belong to it.
TEST(NtfsLinks, DeletedFilesStayInTheirDeletedFolder) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(5, u"Gone", kDeletedFolder).sequence(2));
  volume.put(17, MftRecordBuilder(kDeletedFile).sequence(2).fileName(nameIn(16, u"g1.txt")).residentData(4));
  volume.put(18, folder(16, u"Inner", kDeletedFolder).sequence(2));
  const auto rows = shown(disk, volume);
  EXPECT_TRUE(rows.contains("Gone/g1.txt"));
  EXPECT_TRUE(rows.contains("Gone/Inner"));
}

TEST(NtfsLinks, FilesWhoseFolderWasNeverFoundAreOrphans) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(17, MftRecordBuilder(kFile).fileName(nameIn(40, u"stray.txt")).residentData(4));
  EXPECT_TRUE(shown(disk, volume).contains("ORV_Miscellaneous/stray.txt"));
}

}  // namespace
}  // namespace dravel::basic
