// "Search More Partitions" in the Basic and Deep Search windows: the green
// items and the messages, the whole disk offered when nothing is found, the
// search of partitionless disks after the tree fill, Stop and its question,
// the automatic start before a whole-disk Basic Search, and the Deep
// Search's search of a logical drive.

#include <QLabel>
#include <QProgressBar>
#include <QComboBox>
#include <filesystem>
#include <fstream>

#include "FakeBasicSearch.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CBasicSearch.h"
#include "app/CDeepSearch.h"
#include "app/FrameTexts.h"
#include "app/PartitionSearchStatus.h"
#include "support/DiskBuilder.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

namespace texts = app::texts;
using controls::MessageAnswer;
// The size of one cylinder in sectors. For example, 40 cylinders are 642600 sectors × 512 bytes =
// 329011200 bytes ≈ 313.77 MiB, which is the size in kDisk0's label.
constexpr std::uint64_t kCylinder = 16065;

// A disk image file of `sectors` that holds only the sectors written to it
// (a sparse file: a 4 TiB disk costs nothing).
class SparseImage {
 public:
  SparseImage(std::filesystem::path file, std::uint64_t sectors) : m_file(std::move(file)) {
    // The file is created or truncated to empty, then resize_file extends it to sectors × 512
    // bytes without writing data.
    std::ofstream(m_file, std::ios::binary | std::ios::trunc).flush();
    std::filesystem::resize_file(m_file, sectors * 512);
  }
  void write(std::uint64_t sector, const std::vector<std::byte>& bytes) const {
    // Opening with in|out keeps the file's contents and length. Opening with out alone would
    // truncate the image to zero.
    std::fstream out(m_file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(sector * 512));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Sectors [first, end) of another image, to the same place.
  void copyFrom(const std::filesystem::path& image, std::uint64_t first, std::uint64_t end) const {
    // The whole range is read into memory at once: (end − first) × 512 bytes. For example,
    // 2048..128520 is 126472 sectors, about 61.75 MiB.
    std::ifstream in(image, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(first * 512));
    std::vector<std::byte> bytes((end - first) * 512);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    write(first, bytes);
  }
  [[nodiscard]] const std::filesystem::path& file() const { return m_file; }

 private:
  std::filesystem::path m_file;
};

// Forty cylinders whose table was wiped: FAT32 at 63, NTFS on cylinder 6.
SparseImage lostTableDisk(const test::TempDir& dir, const std::string& name) {
  // The FAT32 volume spans sectors 63 to 63 + 96327 = 96390, which is exactly 6 × kCylinder, where
  // the NTFS boot sector is written. Its totalSectors of 2 × kCylinder − 1 = 32129 ends the NTFS
  // at 8 × kCylinder.
  SparseImage image(dir / name, 40 * kCylinder);
  test::DiskBuilder fat32(8);
  fat32.fat32(0, test::FatLayout{.reserved = 32, .sectorsPerFat = 800, .totalSectors = 96327, .writeFatMedia = false});
  image.write(63, fat32.bytes());
  test::DiskBuilder ntfs(1);
  ntfs.ntfs(0, test::NtfsLayout{.totalSectors = 2 * kCylinder - 1, .writeMftRecords = false}, false);
  image.write(6 * kCylinder, ntfs.bytes());
  return image;
}

platform::DeviceOptions imagesOf(std::vector<std::filesystem::path> images) {
  // imagesOnly keeps other devices out, so the tree holds only the given images, numbered Disk0,
  // Disk1 and so on in list order.
  platform::DeviceOptions options;
  options.imagesOnly = true;
  options.images = std::move(images);
  return options;
}

// Tests that pass no timeout wait up to 20 seconds for the condition.
bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

QString currentText(const app::SearchFrame& window) {
  // An empty string stands for "no current item", so a missing selection does not dereference
  // null.
  return window.driveTree()->currentItem() != nullptr ? window.driveTree()->currentItem()->text(0) : QString();
}

// Clicks "Search More Partitions" and waits for the search's end.
void searchMore(app::SearchFrame& window) {
  QSignalSpy ended(&window, &app::SearchFrame::partitionSearchFinished);
  button(window, "searchMorePartitions")->click();
  // The count is checked before waiting so that a search which ended during the click is not
  // waited for in vain.
  ASSERT_TRUE(ended.count() > 0 || ended.wait(20000)) << "the partition search did not end";
}

const QString kDisk0 = QStringLiteral("Removable Media (Disk0 - 313.77 MB)");

// dir is declared before image, and image before devices, because each is built from the one
// before. SetUp fills the tree before every test.
class LostTableWindow : public ::testing::Test {
 protected:
  void SetUp() override { fillAndWait(window); }
  test::TempDir dir;
  SparseImage image = lostTableDisk(dir, "lost.img");
  test::ScopedCurrentDevices devices{imagesOf({image.file()})};
  MessageRecorder messages;
  app::CBasicSearch window;
};

TEST_F(LostTableWindow, FindsGreenPartitionsAndSaysHowMany) {
  EXPECT_EQ(renderTree(*window.driveTree()), QStringLiteral("My Computer\n  Physical Drives\n    ") + kDisk0 +
                                                 QStringLiteral("\n  Logical Drives\n"));
  selectDriveItem(window, kDisk0);
  searchMore(window);
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Found 2 more partitions in selected Disk ( Disk - 0 )")});
  const auto* disk = window.driveTree()->findItems(kDisk0, Qt::MatchExactly | Qt::MatchRecursive).front();
  ASSERT_EQ(disk->childCount(), 2);
  EXPECT_EQ(disk->child(0)->text(0), QStringLiteral("Partition - 1 ( FAT32 )"));
  EXPECT_EQ(disk->child(1)->text(0), QStringLiteral("Partition - 2 ( NTFS )"));
  for (int i = 0; i < 2; ++i) {
    // Both found partitions are drawn in green, RGB (0, 128, 0).
    EXPECT_EQ(window.driveTree()->itemColour(disk->child(i)), QColor(0, 128, 0));
  }
  // The first partition is selected and shows its panel.
  EXPECT_EQ(currentText(window), QStringLiteral("Partition - 1 ( FAT32 )"));
  const auto rows = infoRows(window);
  ASSERT_EQ(rows.size(), 7u);
  // Row 4 is the first sector and row 5 the end: 63 + 96327 = 96390.
  EXPECT_EQ(rows[4].second, QStringLiteral("63"));
  EXPECT_EQ(rows[5].second, QStringLiteral("96390"));
  selectDriveItem(window, QStringLiteral("Partition - 2 ( NTFS )"));
  // The NTFS runs from 96390 to 96390 + 32129 + 1 = 128520.
  EXPECT_EQ(infoRows(window)[5].second, QString::number(8 * kCylinder));  // the backup boot sector included
  // The window is itself again.
  EXPECT_FALSE(window.partitionSearchStatus()->isVisibleTo(&window));
  EXPECT_FALSE(button(window, "stopSearchingPartitions")->isVisibleTo(&window));
  EXPECT_TRUE(button(window, "searchMorePartitions")->isVisibleTo(&window));
  EXPECT_TRUE(button(window, "next")->isEnabled());
  EXPECT_TRUE(window.driveTree()->isEnabled());

  // Again: nothing new.
  messages.texts.clear();
  selectDriveItem(window, kDisk0);
  searchMore(window);
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("No more partitions found in selected Disk ( Disk - 0 )")});
  // A second search of the same disk adds no duplicate items: the count stays at 2.
  EXPECT_EQ(disk->childCount(), 2);
}

TEST_F(LostTableWindow, AFoundPartitionIsScannedLikeAnyOther) {
  // The fake engine records the scan request instead of scanning, so lastScanStart() shows what
  // Next would have scanned.
  ScopedFakeEngine engine;
  selectDriveItem(window, kDisk0);
  searchMore(window);
  selectDriveItem(window, QStringLiteral("Partition - 2 ( NTFS )"));
  button(window, "next")->click();
  ASSERT_TRUE(window.lastScanStart());
  const auto& record = window.lastScanStart()->record;
  EXPECT_EQ(record.fileSystemName, "NTFS");
  // The record spans the found partition on the disk, from 96390 to 128520.
  EXPECT_EQ(record.firstSector, 6 * kCylinder);
  EXPECT_EQ(record.endSector, 8 * kCylinder);
  EXPECT_EQ(record.driveKind, "part");
}

TEST_F(LostTableWindow, OnlyADiskCanBeSearched) {
  for (const auto& item : {QStringLiteral("Logical Drives"), QStringLiteral("My Computer")}) {
    // Searching from a non-disk item shows a message and moves the selection to "Physical Drives"
    // before the next loop.
    messages.texts.clear();
    selectDriveItem(window, item);
    button(window, "searchMorePartitions")->click();
    EXPECT_EQ(messages.texts, QStringList{texts::kSelectDiskToSearch}) << item.toStdString();
    EXPECT_EQ(currentText(window), QStringLiteral("Physical Drives"));
  }
}

TEST_F(LostTableWindow, TheSearchBlocksNextRefreshAndASecondSearch) {
  selectDriveItem(window, kDisk0);
  QSignalSpy ended(&window, &app::SearchFrame::partitionSearchFinished);
  button(window, "searchMorePartitions")->click();
  EXPECT_TRUE(window.partitionSearchStatus()->isVisibleTo(&window));
  EXPECT_TRUE(button(window, "stopSearchingPartitions")->isVisibleTo(&window));
  EXPECT_FALSE(button(window, "searchMorePartitions")->isVisibleTo(&window));
  EXPECT_FALSE(window.driveTree()->isEnabled());
  // During the search, a second search and Next are ignored without any message. Only the refresh
  // reports kRefreshInProgress. The search still ends once, and no scan is started.
  window.searchMorePartitions();
  window.refreshTree();
  window.next();
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(messages.texts, (QStringList{texts::kRefreshInProgress,
                                         QStringLiteral("Found 2 more partitions in selected Disk ( Disk - 0 )")}));
  EXPECT_FALSE(window.lastScanStart());
}

// The end of a search that comes while the stop question is open waits for
// the answer: its message never pops up under the question.
TEST_F(LostTableWindow, AnEndDuringTheStopQuestionIsShownAfterTheAnswer) {
  selectDriveItem(window, kDisk0);
  QStringList seen;
  // This handler replaces the recorder for the test. Ok-only messages are answered at once. The
  // stop question sleeps 300 ms before answering Yes, so the small search finishes while the
  // question is open.
  controls::MessageService::setHandler([&seen](const controls::MessageRequest& request) {
    seen << request.text;
    if (request.buttons == controls::MessageButtons::Ok) return MessageAnswer::Ok;
    QTest::qWait(300);  // the small search ends meanwhile
    return MessageAnswer::Yes;
  });
  QSignalSpy ended(&window, &app::SearchFrame::partitionSearchFinished);
  button(window, "searchMorePartitions")->click();
  window.stopSearchingPartitions();
  ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
  EXPECT_EQ(seen, (QStringList{texts::kStopSearchingPartitionQuestion,
                               QStringLiteral("Found 2 more partitions in selected Disk ( Disk - 0 )")}));
}

TEST(PartitionSearchWindow, ADiskWithNothingIsOfferedWholeAsOnePartition) {
  test::TempDir dir;
  // 8 cylinders = 128520 sectors of zeros, about 62.75 MiB, as in the label selected below.
  const SparseImage blank(dir / "blank.img", 8 * kCylinder);
  test::ScopedCurrentDevices devices(imagesOf({blank.file()}));
  MessageRecorder messages;
  app::CBasicSearch window;
  fillAndWait(window);
  selectDriveItem(window, QStringLiteral("Removable Media (Disk0 - 62.75 MB)"));
  searchMore(window);
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Found 1 more partitions in selected Disk ( Disk - 0 )")});
  EXPECT_EQ(window.partitionsFound(), 1);
  const auto rows = infoRows(window);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[1].second, QStringLiteral("1"));
  EXPECT_EQ(rows[2].second, QStringLiteral("Partition - 1 ( FAT32 )"));
  // The whole disk is offered, from sector 0 to 8 × kCylinder = 128520.
  EXPECT_EQ(rows[4].second, QStringLiteral("0"));
  EXPECT_EQ(rows[5].second, QString::number(8 * kCylinder));
  EXPECT_EQ(window.driveTree()->currentItem()->childCount(), 0);  // no item: the disk itself is the partition
}

TEST(PartitionSearchWindow, PartitionlessRemovableDisksAreSearchedAfterTheFill) {
  test::TempDir dir;
  const auto first = lostTableDisk(dir, "first.img");
  // The NTFS sits at sector 2 × kCylinder = 32130 and is 4 × kCylinder − 1 sectors long.
  const SparseImage second(dir / "second.img", 10 * kCylinder);  // NTFS alone, on cylinder 2
  test::DiskBuilder ntfs(1);
  ntfs.ntfs(0, test::NtfsLayout{.totalSectors = 4 * kCylinder - 1, .writeMftRecords = false}, false);
  second.write(2 * kCylinder, ntfs.bytes());
  test::ScopedCurrentDevices devices(imagesOf({first.file(), test::fixtureImage("sample"), second.file()}));
  MessageRecorder messages;
  app::CDeepSearch window;
  window.show();
  QSignalSpy ended(&window, &app::SearchFrame::partitionSearchFinished);
  fillAndWait(window);
  // The sample image in the middle already has partitions, so only disks 0 and 2 are searched and
  // exactly two ends are expected.
  ASSERT_TRUE(waitFor([&] { return ended.count() == 2; }));
  // Disk 1 has its partition; disks 0 and 2 are searched in turn.
  EXPECT_EQ(messages.texts, (QStringList{QStringLiteral("Found 2 more partitions in selected Disk ( Disk - 0 )"),
                                         QStringLiteral("Found 1 more partitions in selected Disk ( Disk - 2 )")}));
  EXPECT_EQ(currentText(window), QStringLiteral("Partition - 1 ( NTFS )"));
  // The Deep Search's drop-down follows the disk's first partition.
  EXPECT_EQ(window.fileSystemChoice()->currentText(), QStringLiteral("NTFS"));
  // After a short wait the count is still 2, which shows no third search starts.
  QTest::qWait(50);
  EXPECT_EQ(ended.count(), 2);
}

// A 4 TiB disk whose search takes long enough for Stop to come first.
class LongSearchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fillAndWait(window);
    selectDriveItem(window, QStringLiteral("Removable Media (Disk0 - 4.00 TB)"));
  }
  test::TempDir dir;
  // 4 << 31 = 8589934592 sectors × 512 bytes = 4 TiB, shown as "4.00 TB". It is sparse, so almost
  // nothing is written to disk.
  SparseImage image{dir / "big.img", 4ull << 31};
  test::ScopedCurrentDevices devices{imagesOf({image.file()})};
  MessageRecorder messages;
  app::CBasicSearch window;
};

TEST_F(LongSearchWindow, StopWithNoGoesOnAndWithYesEndsPromptly) {
  QSignalSpy ended(&window, &app::SearchFrame::partitionSearchFinished);
  button(window, "searchMorePartitions")->click();
  messages.answers = {MessageAnswer::No};
  button(window, "stopSearchingPartitions")->click();
  // The question's default answer is No, so a plain Enter would let the search go on.
  EXPECT_EQ(messages.texts, QStringList{texts::kStopSearchingPartitionQuestion});
  EXPECT_EQ(messages.requests.back().defaultAnswer, MessageAnswer::No);
  // It goes on: the count moves, no end comes.
  const auto* current = window.partitionSearchStatus()->current();
  // After No, the progress count must move off "0" within 10 seconds while no end is signalled.
  ASSERT_TRUE(waitFor([&] { return current->text() != QStringLiteral("0"); }, 10000));
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(window.activity().partitionSearchRunning);
  EXPECT_TRUE(window.partitionSearchStatus()->totalText()->text().startsWith(QStringLiteral(" / ")));

  messages.answers = {MessageAnswer::Yes};
  QElapsedTimer timer;
  timer.start();
  // After Yes, the end must come within 2 seconds. Only the two questions appear in the texts,
  // with no found message.
  button(window, "stopSearchingPartitions")->click();
  ASSERT_TRUE(ended.wait(5000));
  EXPECT_LT(timer.elapsed(), 2000);
  // Stopped: the disk is offered whole, without a message.
  EXPECT_EQ(messages.texts.size(), 2);
  EXPECT_FALSE(window.activity().partitionSearchRunning);
  EXPECT_EQ(infoRows(window)[2].second, QStringLiteral("Partition - 1 ( NTFS )"));
  EXPECT_TRUE(button(window, "searchMorePartitions")->isVisibleTo(&window));
}

// A Basic Search of a whole disk of 36 GiB is taken as NTFS; its NTFS
// parameters cannot be calculated (the table was wiped, the FAT32 volume is
// at 2048), so the search runs first and the scan takes what it finds.
TEST(PartitionSearchWindow, AWholeDiskScanTakesTheFirstPartitionFoundWhenItsNtfsParametersFail) {
  test::TempDir dir;
  // 36 << 21 = 75497472 sectors, which is 36 GiB, shown as "36.00 GB".
  const SparseImage image(dir / "wiped.img", 36ull << 21);
  // The sample's sectors 2048..128520 are copied to the same place, which brings the FAT32 volume
  // at 2048 but no partition table.
  image.copyFrom(test::fixtureImage("sample"), 2048, 128520);
  test::ScopedCurrentDevices devices(imagesOf({image.file()}));
  ScopedFakeEngine engine;
  MessageRecorder messages;
  app::CBasicSearch window;
  fillAndWait(window);
  selectDriveItem(window, QStringLiteral("Removable Media (Disk0 - 36.00 GB)"));
  QSignalSpy requested(&window, &app::SearchFrame::scanRequested);
  // The modal dialog opened by Next is answered with the whole-drive choice.
  ModalAnswer entire([](QDialog* d) { clickChild(d, "searchEntireDrive"); });
  button(window, "next")->click();
  ASSERT_TRUE(requested.count() > 0 || requested.wait(20000));
  ASSERT_TRUE(window.lastScanStart());
  const auto& record = window.lastScanStart()->record;
  EXPECT_EQ(record.fileSystemName, "FAT32");
  EXPECT_EQ(record.firstSector, 2048u);
  // The end comes from the volume itself, 2048 + 126441, not from the 126472 sectors that were
  // copied.
  EXPECT_EQ(record.endSector, 2048u + 126441);  // the volume's own sectors
  EXPECT_EQ(record.endSectorCopy, 2048u + 126441);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
}

class DeepLogicalSearch : public ::testing::Test {
 protected:
  void SetUp() override { fillAndWait(window); }
  // These tests use the fixture devices, whose logical drives E: and F: are named in the tests.
  test::ScopedCurrentDevices devices{fixtureDevices()};
  MessageRecorder messages;
  app::CDeepSearch window;
};

TEST_F(DeepLogicalSearch, AVolumesOwnBootSectorIsRecognisedOnceAndCanBeScanned) {
  const QString volume = QStringLiteral("F:\\ (16.00 MB - P3NTFS - NTFS)");
  selectDriveItem(window, volume);
  searchMore(window);
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Found 1 more partitions in selected Drive ( Drive - F: )")});
  ASSERT_EQ(window.recognised().rows().size(), 1u);
  const auto& row = window.recognised().rows()[0];
  // The found sectors are relative to the drive. They span 0..32768, and 32768 × 512 bytes = 16
  // MiB.
  EXPECT_EQ(row.found.firstSector, 0u);
  EXPECT_EQ(row.found.endSector, 32768u);
  EXPECT_EQ(currentText(window), QStringLiteral("Recognised1 - 16 MB - NTFS"));
  // Its panel places it on its disk, where a scan reads it.
  const auto rows = infoRows(window);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].second, QStringLiteral("1"));
  // The panel places the volume on the disk: 114688 + 32768 = 147456.
  EXPECT_EQ(rows[4].second, QStringLiteral("114688"));
  EXPECT_EQ(rows[5].second, QStringLiteral("147456"));
  EXPECT_EQ(window.fileSystemChoice()->currentText(), QStringLiteral("NTFS"));

  messages.texts.clear();
  selectDriveItem(window, volume);
  searchMore(window);
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("No more partitions found in selected Drive ( Drive - F: )")});
  // Searching the same drive again finds nothing and adds no second row.
  EXPECT_EQ(window.recognised().rows().size(), 1u);
}

TEST_F(DeepLogicalSearch, FindsFat32BootSectorsButNotTheirBackups) {
  selectDriveItem(window, QStringLiteral("E:\\ (39.36 MB - P2FAT32 - FAT32)"));
  searchMore(window);
  // Exactly one row is found, so a FAT32 volume's backup boot sector does not produce a second
  // one.
  ASSERT_EQ(window.recognised().rows().size(), 1u);
  EXPECT_EQ(window.recognised().rows()[0].kind(), FileSystemKind::Fat32);
  EXPECT_EQ(currentText(window), QStringLiteral("Recognised1 - 39 MB - FAT32"));
}

TEST(PartitionSearchWindow, TheBasicSearchSearchesDisksNotLogicalDrives) {
  test::ScopedCurrentDevices devices(fixtureDevices());
  MessageRecorder messages;
  app::CBasicSearch window;
  fillAndWait(window);
  selectDriveItem(window, QStringLiteral("E:\\ (39.36 MB - P2FAT32 - FAT32)"));
  button(window, "searchMorePartitions")->click();
  // The Basic Search only searches disks, so selecting a logical drive gets the disk-only message
  // and the selection moves to "Physical Drives".
  EXPECT_EQ(messages.texts, QStringList{texts::kSelectDiskToSearch});
  EXPECT_EQ(currentText(window), QStringLiteral("Physical Drives"));
}

TEST_F(DeepLogicalSearch, APartitionIsNeitherADiskNorADrive) {
  selectDriveItem(window, QStringLiteral("Partition - 3 ( NTFS )"));
  button(window, "searchMorePartitions")->click();
  // The Deep Search accepts disks and drives, but a partition item gets the disk-or-drive message.
  EXPECT_EQ(messages.texts, QStringList{texts::kSelectDiskOrDriveToSearch});
  EXPECT_EQ(currentText(window), QStringLiteral("Physical Drives"));
}

}  // namespace
}  // namespace dravel::testing
