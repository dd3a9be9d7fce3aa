// Basic Search on NTFS volumes built in memory, record by record: the pass,
// the tree it builds, and the listings that complete file names and sizes.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "basic/BasicSearch.h"
#include "signature/FileTypes.h"
#include "support/DiskBuilder.h"
#include "support/NtfsImage.h"
#include "support/ResultWalk.h"

namespace dravel::basic {
namespace {

using test::DiskBuilder;
using test::kDeletedFile;
using test::kDeletedFolder;
using test::kFile;
using test::kFolder;
using test::MftRecordBuilder;
using test::NtfsVolume;
using test::NtfsVolumeLayout;

// Builds a folder record through test::folderRecord with one file name under `parent`; pass
// kDeletedFolder as `flags` for a deleted folder.
MftRecordBuilder folder(std::uint32_t parent, std::u16string name, std::uint16_t flags = kFolder) {
  return test::folderRecord(parent, std::move(name), flags);
}

// Builds a file record with one file name under `parent` and an unnamed resident data attribute of
// `size` bytes, which is the size the listing is expected to show.
MftRecordBuilder file(std::uint32_t parent, std::u16string name, std::size_t size = 10, std::uint16_t flags = kFile) {
  return std::move(MftRecordBuilder(flags).fileName(parent, std::move(name)).residentData(size));
}

// Each run is a starting cluster, or nullopt for a hole, and a cluster count; the tests below read
// two clusters as eight records, so the default {4, 8} holds 32 records.
NtfsVolumeLayout layout(std::vector<std::pair<std::optional<std::int64_t>, std::uint64_t>> mftRuns = {{4, 8}}) {
  NtfsVolumeLayout l;
  l.mftRuns = std::move(mftRuns);
  return l;
}

// Keeps the search alive next to its outcome, because the tree and listings are read from the
// search after run returns.
struct Scanned {
  std::unique_ptr<BasicSearch> search;
  ScanOutcome outcome;
};

// `stopAfter` goes to ScanContext as a record limit (18 reads records 0 to 17 in
// StopAttachesWhatWasFound); every full scan here passes the default 0.
Scanned scan(DiskBuilder& disk, const ScanInput& input, std::uint64_t stopAfter = 0, ScanProgress* progress = nullptr) {
  // Constructs a new vector from the disk's bytes, so writes to `disk` after this call do not
  // reach the scan.
  const auto bytes = std::make_shared<const std::vector<std::byte>>(disk.bytes());
  // The factory captures the shared buffer, so every MemorySectorSource it makes reads bytes that
  // outlive this function.
  auto search = BasicSearch::create(input, [bytes] { return std::make_unique<storage::MemorySectorSource>(*bytes); });
  ScanContext context({}, nullptr, stopAfter);
  // Stands in whenever the caller passes no progress sink.
  ScanProgress quiet;
  Scanned out{std::move(search), {}};
  out.outcome = out.search->run(context, progress != nullptr ? *progress : quiet);
  return out;
}

// The temporary Scanned lives to the end of the full expression, so its search is still alive
// while allShown reads it.
test::ResultPaths shown(DiskBuilder& disk, const ScanInput& input) { return test::allShown(*scan(disk, input).search); }

// Keeps only the path strings, in the order the ResultPaths yields them, so a whole listing
// compares in one expectation.
std::vector<std::string> keys(const test::ResultPaths& paths) {
  std::vector<std::string> out;
  for (const auto& entry : paths) out.push_back(entry.first);
  return out;
}

TEST(NtfsSearch, BuildsTheTreeAndListsFiles) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(5, u"Docs"));
  volume.put(17, folder(16, u"Work"));
  volume.put(18, file(16, u"a.txt", 350));
  volume.put(19,
             MftRecordBuilder(kFile).fileName(17, u"big.bin").nonResidentData(1'500'000, test::encodeRuns({{300, 3}})));
  volume.put(20, folder(16, u"Old", kDeletedFolder));
  volume.put(21, file(5, u"gone.txt", 10, kDeletedFile));

  // Docs/Old, a deleted folder under a live one, is expected in place under Docs, and gone.txt, a
  // deleted file, at the root.
  const auto paths = shown(disk, volume.input());
  EXPECT_EQ(keys(paths), (std::vector<std::string>{"$MFT", "Docs", "Docs/Old", "Docs/Work", "Docs/Work/big.bin",
                                                   "Docs/a.txt", "ORV_Miscellaneous", "gone.txt"}));
  const auto* a = test::rowAt(paths, "Docs/a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->folder);
  EXPECT_EQ(a->size, 350u);
  EXPECT_EQ(a->type, signature::fileTypeDescription(".txt", "a.txt"));
  EXPECT_EQ(a->id, 18u);
  // A row's self value is the sector of its MFT record, its parent value is the parent's record
  // number (16, Docs), and a file has tree item 0.
  EXPECT_EQ(results::debugSelf(*a), volume.recordSector(18));
  EXPECT_EQ(results::debugParent(*a), 16u);
  EXPECT_EQ(results::debugTreeItem(*a), 0u);
  EXPECT_FALSE(a->deleted);
  EXPECT_EQ(results::rowDateText(*a), "02-JAN-2020");
  EXPECT_EQ(results::rowTimeText(*a), "03:04:05");
  EXPECT_EQ(test::rowAt(paths, "Docs/Work/big.bin")->size, 1'500'000u);
  EXPECT_TRUE(test::rowAt(paths, "gone.txt")->deleted);
  const auto* old = test::rowAt(paths, "Docs/Old");
  EXPECT_TRUE(old->folder && old->deleted);
  EXPECT_EQ(results::rowDateText(*old), "02-JAN-2020");
  EXPECT_FALSE(test::rowAt(paths, "Docs/Work")->deleted);
}

// NTFS name spaces: 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS; record 16 must show its Win32 name,
// 17 its only DOS name, and 18 both of its names.
TEST(NtfsSearch, NamesByNameSpace) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, MftRecordBuilder(kFile).fileName(5, u"LONGNA~1.TXT", 2).fileName(5, u"long name.txt", 1));
  volume.put(17, MftRecordBuilder(kFile).fileName(5, u"DOSONLY.TXT", 2));
  volume.put(18, MftRecordBuilder(kFile).fileName(5, u"posix:name", 0).fileName(5, u"BOTH.TXT", 3));
  volume.put(19, MftRecordBuilder(kFile).residentData(5));  // no name at all: skipped
  // A DOS name beside a long one is its alias; two long names in one folder
  // are two hard links, each an entry.
  EXPECT_EQ(keys(shown(disk, volume.input())),
            (std::vector<std::string>{"$MFT", "BOTH.TXT", "DOSONLY.TXT", "long name.txt", "posix:name"}));
}

// Attribute list entries pair an attribute type with the record that holds it: 0x10 standard
// information, 0x30 file name, 0x80 data.
TEST(NtfsSearch, NamesAndSizeThroughAnAttributeListInAnExtensionRecord) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(5, u"Docs"));
  // The base keeps only its 8.3 name; the long name and the data moved on.
  volume.put(20, MftRecordBuilder(kFile)
                     .attributeList({{0x10, 20}, {0x30, 20}, {0x30, 21}, {0x80, 21}})
                     .fileName(16, u"EXTNAM~1.TXT", 2));
  // Record 21 names 20 as its base, so its name and its 77-byte data are expected on the row with
  // id 20, and 21 shows no row of its own.
  volume.put(21, MftRecordBuilder(kFile).baseRecord(20).fileName(16, u"ext name.txt").residentData(77));
  // A list naming a record since reused by another file lends nothing.
  volume.put(22, MftRecordBuilder(kFile).attributeList({{0x30, 23}}));
  // Record 23's base is 99, not 22, so 22 gains nothing from it and has no name to show, and
  // stranger.txt is not expected at all.
  volume.put(23, MftRecordBuilder(kFile).baseRecord(99).fileName(16, u"stranger.txt").residentData(3));

  const auto paths = shown(disk, volume.input());
  EXPECT_EQ(keys(paths), (std::vector<std::string>{"$MFT", "Docs", "Docs/ext name.txt", "ORV_Miscellaneous"}));
  const auto* ext = test::rowAt(paths, "Docs/ext name.txt");
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->size, 77u);
  EXPECT_EQ(ext->id, 20u);
}

// Only the unnamed data stream gives the size: a named stream alone gives 0, and a named stream
// before the unnamed one does not hide it.
TEST(NtfsSearch, SizesFromTheUnnamedStream) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, MftRecordBuilder(kFile).fileName(5, u"resident").residentData(600));
  volume.put(17, MftRecordBuilder(kFile).fileName(5, u"streams only").residentData(50, u"Zone.Identifier"));
  volume.put(18, MftRecordBuilder(kFile)
                     .fileName(5, u"stream first")
                     .residentData(50, u"Zone.Identifier")
                     .nonResidentData(30'002, test::encodeRuns({{400, 8}})));
  volume.put(19, MftRecordBuilder(kFile).fileName(5, u"no data"));
  const auto paths = shown(disk, volume.input());
  EXPECT_EQ(test::rowAt(paths, "resident")->size, 600u);
  EXPECT_EQ(test::rowAt(paths, "streams only")->size, 0u);
  EXPECT_EQ(test::rowAt(paths, "stream first")->size, 30'002u);
  EXPECT_EQ(test::rowAt(paths, "no data")->size, 0u);
}

// Lost, Ping, Pong and unreachable.txt all land under ORV_Miscellaneous, while the chain 16 to 17
// to 18 is expected to settle once Parent is read.
TEST(NtfsSearch, FoldersFindTheirPlace) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  // Deferred twice over: each waits for a parent that comes later.
  volume.put(16, folder(17, u"Grandchild"));
  volume.put(17, folder(18, u"Child"));
  volume.put(18, folder(5, u"Parent"));
  // A deleted folder whose parent record now holds a file.
  volume.put(19, file(5, u"reused.txt"));
  volume.put(20, folder(19, u"Lost", kDeletedFolder));
  // Two folders that name each other.
  volume.put(21, folder(22, u"Ping"));
  volume.put(22, folder(21, u"Pong"));
  // Files under a folder that is never found are orphans.
  volume.put(23, file(30, u"unreachable.txt"));

  const auto paths = shown(disk, volume.input());
  EXPECT_EQ(keys(paths), (std::vector<std::string>{"$MFT", "ORV_Miscellaneous", "ORV_Miscellaneous/Lost",
                                                   "ORV_Miscellaneous/Ping", "ORV_Miscellaneous/Pong",
                                                   "ORV_Miscellaneous/unreachable.txt", "Parent", "Parent/Child",
                                                   "Parent/Child/Grandchild", "reused.txt"}));
  EXPECT_TRUE(test::rowAt(paths, "ORV_Miscellaneous/Lost")->deleted);
}

// Two sectors per record and eight per cluster: record 9 is the second record of the extent
// starting at record 8, so its sector is 50 * 8 + 2 = 402.
TEST(NtfsSearch, FragmentedMftCountsRecordsAcrossExtents) {
  DiskBuilder disk(4200);
  // Records 0-7 at cluster 4, 8-15 at cluster 50, 16-23 at cluster 20.
  NtfsVolume volume(disk, layout({{4, 2}, {50, 2}, {20, 2}}));
  volume.put(9, file(17, u"f.txt"));
  volume.put(12, folder(17, u"sub"));
  volume.put(17, folder(5, u"Frag"));
  const auto paths = shown(disk, volume.input());
  EXPECT_EQ(keys(paths), (std::vector<std::string>{"$MFT", "Frag", "Frag/f.txt", "Frag/sub", "ORV_Miscellaneous"}));
  EXPECT_EQ(results::debugSelf(*test::rowAt(paths, "Frag/f.txt")), 50u * 8 + 2);
  // The id is the record number, 12, not the record's place in the extent.
  EXPECT_EQ(test::rowAt(paths, "Frag/sub")->id, 12u);
}

// The one-cluster hole takes four record numbers, so record 13 is read as the second record at
// cluster 30 and keeps its number.
TEST(NtfsSearch, SparseMftRunKeepsTheNumbersAfterIt) {
  DiskBuilder disk(4200);
  // Records 8-11 have no clusters; 12-19 lie at cluster 30.
  NtfsVolume volume(disk, layout({{4, 2}, {std::nullopt, 1}, {30, 2}}));
  volume.put(13, folder(5, u"AfterHole"));
  volume.put(14, file(13, u"x.txt"));
  EXPECT_EQ(keys(shown(disk, volume.input())),
            (std::vector<std::string>{"$MFT", "AfterHole", "AfterHole/x.txt", "ORV_Miscellaneous"}));
}

// With one sector per cluster the runs hold 33 + 31 = 64 sectors, or 32 records; record 16 starts
// at sector 64 + 32 = 96.
TEST(NtfsSearch, RecordSplitBetweenTwoExtents) {
  DiskBuilder disk(4200);
  NtfsVolumeLayout l = layout({{64, 33}, {200, 31}});
  l.sectorsPerCluster = 1;
  // The mirror at cluster 200, sector 200 * 8 in the default layout, would here be sector 200,
  // where the second extent starts.
  l.mirrorCluster = 300;
  NtfsVolume volume(disk, l);
  // Record 16 begins on sector 96, the last of the first extent, and ends on
  // sector 200; a named stream pushes the size into the second half.
  volume.put(16, MftRecordBuilder(kFile)
                     .fileName(5, u"split.bin")
                     .residentData(500, u"pad")
                     .nonResidentData(123'456, test::encodeRuns({{900, 4}})));
  volume.put(17, folder(5, u"after"));
  const auto paths = shown(disk, volume.input());
  EXPECT_EQ(keys(paths), (std::vector<std::string>{"$MFT", "ORV_Miscellaneous", "after", "split.bin"}));
  EXPECT_EQ(test::rowAt(paths, "split.bin")->size, 123'456u);
}

// Offset 1022 is the last word of the record's second sector, where the update sequence number is
// checked; overwriting it makes that sector torn.
TEST(NtfsSearch, TornDeletedRecordIsStillRead) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  // The name straddles the first sector's tail, which only the fix-up restores.
  volume.put(16, MftRecordBuilder(kDeletedFolder).residentData(320).fileName(5, u"straddling name 0123"));
  disk.put16(volume.recordSector(16) * 512 + 1022, 0xDEAD);  // the second sector is torn
  EXPECT_EQ(keys(shown(disk, volume.input())),
            (std::vector<std::string>{"$MFT", "ORV_Miscellaneous", "straddling name 0123"}));
}

// Kid (16) waits for Late (20), which lies past the stop, so it is expected under
// ORV_Miscellaneous; k.txt (18) is never read.
TEST(NtfsSearch, StopAttachesWhatWasFound) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, folder(20, u"Kid"));
  volume.put(17, folder(5, u"Early"));
  volume.put(18, file(16, u"k.txt"));
  volume.put(20, folder(5, u"Late"));
  auto scanned = scan(disk, volume.input(), 18);  // records 0 to 17
  EXPECT_TRUE(scanned.outcome.stopped());
  EXPECT_EQ(keys(test::allShown(*scanned.search)),
            (std::vector<std::string>{"$MFT", "Early", "ORV_Miscellaneous", "ORV_Miscellaneous/Kid"}));
}

// Each case damages record 0 before the scan; with nothing found, the tree must still hold a Root
// with no children.
TEST(NtfsSearch, NoMftGivesRootOnly) {
  struct Case {
    const char* what;
    std::function<void(DiskBuilder&, const NtfsVolume&)> damage;
    bool found;
  };
  const Case cases[] = {
      {"record 0 and its mirror lack FILE",
       [](DiskBuilder& d, const NtfsVolume& v) {
         d.zeroSector(v.mftSector());
         d.zeroSector(200 * 8);
       },
       false},
      {"record 0 without FILE while the mirror has its copy",
       [](DiskBuilder& d, const NtfsVolume& v) {
         // Copies the first 1024 bytes, the whole of record 0, to sector 200 * 8, so only the
         // mirror still carries it.
         for (std::uint64_t i = 0; i < 1024; ++i) d.bytes()[200 * 8 * 512 + i] = d.bytes()[v.mftSector() * 512 + i];
         d.zeroSector(v.mftSector());
       },
       true},
      {"record 0 without a data attribute",
       [](DiskBuilder& d, const NtfsVolume& v) {
         // Overwrites record 0 with a record that has a name and no data attribute, so the MFT's
         // runs cannot be found.
         const auto record = MftRecordBuilder(kFile).fileName(5, u"$MFT").build();
         for (std::size_t i = 0; i < record.size(); ++i) d.bytes()[v.mftSector() * 512 + i] = record[i];
       },
       false},
  };
  for (const auto& c : cases) {
    DiskBuilder disk(4200);
    NtfsVolume volume(disk, layout());
    volume.put(16, folder(5, u"Docs"));
    c.damage(disk, volume);
    auto scanned = scan(disk, volume.input());
    EXPECT_EQ(scanned.outcome.nothingFound, !c.found) << c.what;
    scanned.search->readTree([&](const results::ResultTree& tree) {
      ASSERT_FALSE(tree.empty()) << c.what;
      EXPECT_EQ(tree.node(tree.firstItem()).text, "Root") << c.what;
      EXPECT_EQ(tree.node(tree.firstItem()).children.size(), c.found ? 2u : 0u) << c.what;
    });
  }
}

// A factory that gives a null source must end the run as DeviceUnavailable with nothingFound set.
TEST(NtfsSearch, DeviceThatDoesNotOpenFindsNothingAndSaysSo) {
  ScanInput input{"memory", FileSystemKind::Ntfs, 0, 4096};
  auto search = BasicSearch::create(input, [] { return std::unique_ptr<storage::SectorSource>(); });
  ScanContext context;
  ScanProgress progress;
  const auto outcome = search->run(context, progress);
  EXPECT_TRUE(outcome.nothingFound);
  EXPECT_EQ(outcome.end, ScanEnd::DeviceUnavailable);
}

// Records every stage, total and position call in order, so a test can check the full sequence of
// calls.
class Recorder final : public ScanProgress {
 public:
  void stage(ScanStage s) override { stages.push_back(s); }
  void total(std::uint64_t shown, std::uint64_t low, std::uint64_t high) override {
    totals.push_back({shown, low, high});
  }
  void position(std::uint64_t bar, std::uint64_t number) override { positions.emplace_back(bar, number); }
  std::vector<ScanStage> stages;
  std::vector<std::array<std::uint64_t, 3>> totals;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> positions;
};

// 24 record slots of two sectors make a total of 48; each record read moves the bar by 2, and the
// hole moves it once by 16 without counting a record.
TEST(NtfsSearch, ReportsProgressPerRecord) {
  DiskBuilder disk(4200);
  // 8 records, a hole of 8, 8 more: the hole moves the bar without reads.
  NtfsVolume volume(disk, layout({{4, 2}, {std::nullopt, 2}, {30, 2}}));
  Recorder progress;
  (void)scan(disk, volume.input(), 0, &progress);
  EXPECT_EQ(progress.stages, (std::vector<ScanStage>{ScanStage::Validating, ScanStage::Scanning,
                                                     ScanStage::SearchingLost, ScanStage::Storing}));
  ASSERT_EQ(progress.totals.size(), 1u);
  EXPECT_EQ(progress.totals[0], (std::array<std::uint64_t, 3>{48, 0, 48}));
  // 8 reads, one step for the hole, then 8 more reads: 17 calls; positions[8] is the hole step,
  // taking the bar from 16 to 32 with the record count still at 8.
  ASSERT_EQ(progress.positions.size(), 17u);
  EXPECT_EQ(progress.positions[0], (std::pair<std::uint64_t, std::uint64_t>{2, 1}));
  EXPECT_EQ(progress.positions[8], (std::pair<std::uint64_t, std::uint64_t>{32, 8}));
  EXPECT_EQ(progress.positions.back(), (std::pair<std::uint64_t, std::uint64_t>{48, 16}));
}

// A stop requested before list is called must make list return false and pass no rows.
TEST(NtfsSearch, ListingStopsAtThePopulationStop) {
  DiskBuilder disk(4200);
  NtfsVolume volume(disk, layout());
  volume.put(16, file(5, u"a.txt"));
  auto scanned = scan(disk, volume.input());
  class Rows final : public ListingSink {
   public:
    void row(const results::ContentRow&) override { ++count; }
    int count = 0;
  } rows;
  std::stop_source stop;
  stop.request_stop();
  results::NodeId root = results::kNoNode;
  // The tree is only reached inside readTree's callback, so the root id is copied out of it.
  scanned.search->readTree([&](const results::ResultTree& tree) { root = tree.firstItem(); });
  EXPECT_FALSE(scanned.search->list(root, stop.get_token(), rows));
  EXPECT_EQ(rows.count, 0);
}

}  // namespace
}  // namespace dravel::basic
