// The Basic Search window on the project's images: the drive tree, the
// information panels, the guards of every command and the selection at Next.

#include <QComboBox>
#include <QLabel>
#include <deque>
#include <filesystem>

#include "FakeBasicSearch.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CBasicSearch.h"
#include "app/FrameTexts.h"
#include "controls/CTreeClass.h"
#include "support/FakeSysfs.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

using app::Phase;
namespace texts = app::texts;

// Fixture shared by the TEST_F cases. Members are built in declaration order, so the device list
// and the fake engine are in place before the window is constructed. They are destroyed in reverse
// order, so the window goes first. SetUp fills the drive tree and waits for it, so every case
// starts at the drive selection with the tree already listed.
class BasicSearchWindow : public ::testing::Test {
 protected:
  void SetUp() override { fillAndWait(window); }
  // Stays current for the whole test, so the tree lists the fixture images. Later cases expect
  // three disks, Disk0 to Disk2.
  test::ScopedCurrentDevices devices{fixtureDevices()};
  ScopedFakeEngine engine;  // Next runs a made-up scan
  // Tests read what the window showed through messages.texts and messages.requests, and queue
  // replies through messages.answers.
  MessageRecorder messages;
  app::CBasicSearch window;
};

// The rendered tree indents each level by two spaces, so the expected strings also check nesting.
// Disk0's 62.75 MB comes from its 128520 sectors: 128520 × 512 bytes / 1048576 = 62.75.
TEST_F(BasicSearchWindow, TreeListsEveryDiskPartitionAndVolumeOfTheImages) {
  const auto text = renderTree(*window.driveTree());
  EXPECT_TRUE(text.startsWith(QStringLiteral("My Computer\n  Physical Drives\n    Removable Media (Disk0 - 62.75 MB)\n"
                                             "      Partition - 1 ( FAT32 )\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("  Logical Drives\n    C:\\ (60.77 MB - SAMPLE - FAT32)\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("      Partition - 6 ( NTFS )\n")));
  // Before any click, the root item is current, the hint asks for a drive and the progress area
  // stays hidden.
  EXPECT_EQ(window.driveTree()->currentItem()->text(0), QStringLiteral("My Computer"));
  EXPECT_EQ(window.hintText(), texts::kHintDriveSelection);
  EXPECT_FALSE(window.progressArea()->isVisibleTo(&window));
}

// Table of tree items, each with the leading rows its panel must show and its total row count.
// Labels are compared exactly, trailing spaces included, so "2. End Sector : " differs from "1.
// Model :".
TEST_F(BasicSearchWindow, PanelsOfPartitionsVolumesAndDisks) {
  struct Case {
    QString item;
    std::vector<std::pair<QString, QString>> firstRows;  // checked in order from row 0
    int rowCount;
  };
  // The volume panel counts sectors from the volume's own start, so it shows 0. Its end of 80608
  // sectors gives 80608 / 2048 = 39.36 MB, the size in the item's label.
  const std::vector<Case> cases = {
      {QStringLiteral("Removable Media (Disk1 - 156.88 MB)"),
       {{QStringLiteral("1. Model :"), QStringLiteral("mbr-mixed.img Device")},
        {QStringLiteral("2. MediaType :"), QStringLiteral("Removable Media")}},
       14},  // the 13 rows of a disk and the file or device it is read from
      {QStringLiteral("E:\\ (39.36 MB - P2FAT32 - FAT32)"),
       {{QStringLiteral("1. Start Sector :"), QStringLiteral("0")},
        {QStringLiteral("2. End Sector : "), QStringLiteral("80608")},
        {QStringLiteral("3. Partition Type : "), QStringLiteral("FAT32")},
        {QStringLiteral("4. Volume : "), QStringLiteral("E:")},
        {QStringLiteral("5. Label : "), QStringLiteral("P2FAT32")}},
       9},
  };
  for (const auto& c : cases) {
    selectDriveItem(window, c.item);
    const auto rows = infoRows(window);
    // ASSERT leaves the test before the rows are indexed, so a short panel cannot be read past its
    // end.
    ASSERT_EQ(static_cast<int>(rows.size()), c.rowCount) << c.item.toStdString();
    for (std::size_t i = 0; i < c.firstRows.size(); ++i) EXPECT_EQ(rows[i], c.firstRows[i]) << c.item.toStdString();
  }
}

// Each partition panel of Disk1 has 7 rows. Size is (end − first) / 2048 MB with the end sector
// excluded. For example, partition 1 gives (32768 − 63) / 2048 = 15.97 MB, and partitions 2 and 5
// give 81920 / 2048 = 40.00 MB.
TEST_F(BasicSearchWindow, PartitionPanelOfEachPartitionOfTheMixedDisk) {
  // First and end sectors of mbr-mixed's partitions, logical ones included.
  const std::vector<std::tuple<QString, QString, QString, QString>> partitions = {
      {QStringLiteral("Partition - 1 ( FAT16 )"), QStringLiteral("63"), QStringLiteral("32768"), QStringLiteral("15.97 MB")},
      {QStringLiteral("Partition - 2 ( FAT32 )"), QStringLiteral("32768"), QStringLiteral("114688"), QStringLiteral("40.00 MB")},
      {QStringLiteral("Partition - 5 ( FAT32 )"), QStringLiteral("184320"), QStringLiteral("266240"), QStringLiteral("40.00 MB")},
  };
  // The disk is found by its exact label anywhere in the tree. Its partitions, logical partition 5
  // included, are then looked up among its direct children only.
  auto* disk = window.driveTree()->findItems(QStringLiteral("Removable Media (Disk1 - 156.88 MB)"),
                                             Qt::MatchExactly | Qt::MatchRecursive).front();
  for (const auto& [text, first, end, size] : partitions) {
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < disk->childCount(); ++i)
      if (disk->child(i)->text(0) == text) item = disk->child(i);
    // Stops this test if a partition is not a direct child of the disk, before setCurrentItem gets
    // a null item.
    ASSERT_NE(item, nullptr) << text.toStdString();
    window.driveTree()->setCurrentItem(item);
    const auto rows = infoRows(window);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], std::make_pair(QStringLiteral("1. Disk Number : "), QStringLiteral("1")));
    EXPECT_EQ(rows[2].second, text);
    // Row 3 carries the search mode name. Row 1 is not checked.
    EXPECT_EQ(rows[3].second, QStringLiteral("Basic Search"));
    EXPECT_EQ(rows[4], std::make_pair(QStringLiteral("5. Start Sector : "), first));
    EXPECT_EQ(rows[5], std::make_pair(QStringLiteral("6. End Sector : "), end));
    EXPECT_EQ(rows[6], std::make_pair(QStringLiteral("7. Size : "), size));
  }
}

// Physical Drives fills a three-row table with one row per disk. The first column counts from 1
// and the disk names from 0, so row 1 reads "2" and "Disk1". The other two group nodes hide the
// table and show only their own name as the heading.
TEST_F(BasicSearchWindow, GroupNodesHideTheListOrListTheDisks) {
  selectDriveItem(window, QStringLiteral("Physical Drives"));
  ASSERT_EQ(window.infoList()->rowCount(), 3);
  EXPECT_EQ(window.infoList()->cellText(1, 0), QStringLiteral("2"));
  EXPECT_EQ(window.infoList()->cellText(1, 1), QStringLiteral("Disk1"));
  EXPECT_EQ(window.infoList()->cellText(1, 2), QStringLiteral("mbr-mixed.img Device"));
  for (const auto& node : {QStringLiteral("Logical Drives"), QStringLiteral("My Computer")}) {
    selectDriveItem(window, node);
    EXPECT_FALSE(window.infoList()->isVisibleTo(&window));
    EXPECT_EQ(window.heading()->text(), node);
  }
}

// Each of the three clicks on a group node gives one "select a drive" message. None of them
// changes the phase or starts a scan.
TEST_F(BasicSearchWindow, NextOnAGroupNodeAsksForADrive) {
  for (const auto& node : {QStringLiteral("My Computer"), QStringLiteral("Physical Drives"), QStringLiteral("Logical Drives")}) {
    selectDriveItem(window, node);
    button(window, "next")->click();
  }
  EXPECT_EQ(messages.texts, QStringList(3, texts::kSelectDriveFirst));
  EXPECT_EQ(window.phase(), Phase::DriveSelection);
  EXPECT_FALSE(window.lastScanStart());
}

// The spy counts scanRequested emissions, so the check below proves exactly one request.
TEST_F(BasicSearchWindow, NextTakesThePartitionsRange) {
  QSignalSpy requested(&window, &app::SearchFrame::scanRequested);
  selectDriveItem(window, QStringLiteral("C:\\ (60.77 MB - SAMPLE - FAT32)"));
  button(window, "next")->click();
  ASSERT_TRUE(window.lastScanStart());
  const auto& volume = window.lastScanStart()->record;
  // The volume is scanned through its physical disk over the partition's sector range. The end is
  // first plus length: 2048 + 126472 = 128520, with the end sector excluded.
  EXPECT_EQ(volume.devicePath, "\\\\.\\PhysicalDrive0");  // scanned over its disk area, not as C:
  EXPECT_EQ(volume.firstSector, 2048u);
  EXPECT_EQ(volume.endSector, 2048u + 126472u);
  EXPECT_EQ(volume.fileSystemName, "FAT32");
  EXPECT_EQ(volume.modeName, "Basic Search");
  EXPECT_EQ(requested.count(), 1);
  EXPECT_TRUE(messages.texts.isEmpty());
  // A scan started without any message moves the window to the Scanning phase.
  EXPECT_EQ(window.phase(), Phase::Scanning);
}

// A volume with no known size or file system brings up the advice dialog instead of a scan. The
// dialog is answered with OK.
TEST_F(BasicSearchWindow, NextOnAnUnknownVolumeShowsTheBasicSearchAdvice) {
  selectDriveItem(window, QStringLiteral("J:\\ (Unknown Size  -  - Unknown)"));
  ModalAnswer advice([](QDialog* d) { clickChild(d, "ok"); });
  button(window, "next")->click();
  EXPECT_EQ(advice.seenClass(), QStringLiteral("dravel::app::CMsgStand"));
  EXPECT_FALSE(window.lastScanStart());
}

// Selecting a whole disk brings up a dialog before any scan starts.
TEST_F(BasicSearchWindow, WholeDiskAsksFirst) {
  selectDriveItem(window, QStringLiteral("Removable Media (Disk0 - 62.75 MB)"));
  {
    // Each ModalAnswer sits in its own scope, so the "go back" answerer is gone before the "search
    // entire drive" answerer is created. Only one reply applies to each click.
    ModalAnswer goBack([](QDialog* d) { clickChild(d, "goBack"); });
    button(window, "next")->click();
    EXPECT_EQ(goBack.seenClass(), QStringLiteral("dravel::app::CRem_Media_Scan"));
    EXPECT_FALSE(window.lastScanStart());
  }
  ModalAnswer entire([](QDialog* d) { clickChild(d, "searchEntireDrive"); });
  button(window, "next")->click();
  ASSERT_TRUE(window.lastScanStart());
  const auto& disk = window.lastScanStart()->record;
  // The whole-disk range runs from sector 63 to 128520, the disk's full sector count. It takes its
  // file system and drive kind from the disk's single partition and the scan record.
  EXPECT_EQ(disk.firstSector, 63u);
  EXPECT_EQ(disk.endSector, 128520u);  // every sector of the image, not only whole cylinders
  EXPECT_EQ(disk.fileSystemName, "FAT32");  // its only partition's
  EXPECT_EQ(disk.driveKind, "Hard Disk");
}

// Uses a copy of the sample image in a temporary directory, so deleting it after the tree is
// listed leaves the fixture image untouched.
TEST(BasicSearchWindowDevices, ADiskThatVanishedAfterListingGivesAMessage) {
  test::TempDir dir;
  const auto copy = dir.path() / "vanishing.img";
  std::filesystem::copy_file(test::fixtureImage("sample"), copy);
  platform::DeviceOptions options;
  options.imagesOnly = true;
  options.images = {copy};
  test::ScopedCurrentDevices devices(options);
  MessageRecorder messages;
  app::CBasicSearch window;
  fillAndWait(window);
  selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
  std::filesystem::remove(copy);
  button(window, "next")->click();
  // The scan's first read finds the medium gone, off the GUI thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts.isEmpty() && window.phase() == Phase::DriveSelection; }));
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("The selected storage device is no longer available.")});
  EXPECT_FALSE(window.lastScanStart());
}

// Puts the window in the Scanning phase and marks a scan as running, without starting one. Each
// command must then refuse with its own message.
TEST_F(BasicSearchWindow, GuardsWhileAScanRuns) {
  window.enterScanningPhase();
  window.activity().scanRunning = true;
  struct Case {
    const char* button;
    QString message;
  };
  const std::vector<Case> cases = {
      {"back", texts::kScanStillGoingBack},   {"refreshTree", texts::kRefreshInProgress},
      {"saveLog", texts::kSaveLogScanRunning}, {"loadLog", texts::kLoadLogScanRunning},
      {"save", texts::kSaveScanRunning},
  };
  for (const auto& c : cases) {
    messages.texts.clear();
    // The drive buttons are disabled while scanning; the commands still guard.
    QMetaObject::invokeMethod(&window, [&] {
      if (std::string(c.button) == "back") window.back();
      if (std::string(c.button) == "refreshTree") window.refreshTree();
      if (std::string(c.button) == "saveLog") window.saveLog();
      if (std::string(c.button) == "loadLog") window.loadLog();
      if (std::string(c.button) == "save") window.save();
    });
    EXPECT_EQ(messages.texts, QStringList{c.message}) << c.button;
  }
  EXPECT_EQ(window.phase(), Phase::Scanning);
}

// With no result yet, the two save commands refuse. Once the window reaches the results phase,
// loading a log and refreshing the tree refuse in turn, with the messages in that order.
TEST_F(BasicSearchWindow, GuardsBeforeAndAfterAResult) {
  button(window, "saveLog")->click();
  button(window, "save")->click();
  EXPECT_EQ(messages.texts, (QStringList{texts::kSaveLogNoResult, texts::kSaveNoResult}));
  messages.texts.clear();
  window.enterScanningPhase();
  window.enterResultsPhase();
  button(window, "loadLog")->click();
  window.refreshTree();
  EXPECT_EQ(messages.texts, (QStringList{texts::kLoadLogAfterResult, texts::kRefreshInProgress}));
}

// Calls stop twice while a scan is marked running. The 50 ms pause after the first emission gives
// a second stopHandled time to arrive before the count is checked.
TEST_F(BasicSearchWindow, StopIsHandledOnceAndEndsInTheResultPhase) {
  window.enterScanningPhase();
  window.activity().scanRunning = true;
  QSignalSpy handled(&window, &app::SearchFrame::stopHandled);
  window.stop();
  window.stop();
  ASSERT_TRUE(handled.wait(5000));
  QTest::qWait(50);
  EXPECT_EQ(handled.count(), 1);
  EXPECT_EQ(window.phase(), Phase::Results);
  EXPECT_FALSE(window.activity().scanRunning);
  EXPECT_EQ(window.hintText(), texts::kHintResults);
}

// The first back from results refills the tree, clears the result count and tree, and restores the
// drive hint. The second back, from the drive selection, emits returnedToMainWindow straight away,
// so it is counted without waiting.
TEST_F(BasicSearchWindow, BackFromResultsReturnsToTheDriveSelection) {
  window.enterScanningPhase();
  window.enterResultsPhase();
  QSignalSpy filled(&window, &app::SearchFrame::driveTreeFilled);
  window.back();
  ASSERT_TRUE(filled.wait(20000));
  EXPECT_EQ(window.phase(), Phase::DriveSelection);
  EXPECT_EQ(window.activity().resultCount, 0);
  EXPECT_EQ(window.resultTree()->topLevelItemCount(), 0);
  EXPECT_EQ(window.hintText(), texts::kHintDriveSelection);
  QSignalSpy returned(&window, &app::SearchFrame::returnedToMainWindow);
  window.back();
  EXPECT_EQ(returned.count(), 1);
}

// Closing after a result asks two questions in order: save the log, then exit. Replies are taken
// from messages.answers in that order. The exit question defaults to No, and answering No leaves
// the window in Results without exitRequested.
TEST_F(BasicSearchWindow, ClosingAfterAResultAsksAboutTheLogThenAboutExiting) {
  window.enterScanningPhase();
  window.enterResultsPhase();
  QSignalSpy exiting(&window, &app::SearchFrame::exitRequested);
  messages.answers = {controls::MessageAnswer::No, controls::MessageAnswer::No};
  window.close();
  ASSERT_EQ(messages.texts.size(), 2);
  EXPECT_EQ(messages.texts[0], texts::kSaveLogQuestion);
  EXPECT_EQ(messages.texts[1], QStringLiteral("Do you want to exit from Kestavine USB Drive Recovery?"));
  EXPECT_EQ(messages.requests[1].defaultAnswer, controls::MessageAnswer::No);
  EXPECT_EQ(exiting.count(), 0);
  EXPECT_EQ(window.phase(), Phase::Results);

  // The same close with Yes to the exit question emits exitRequested once.
  messages.answers = {controls::MessageAnswer::No, controls::MessageAnswer::Yes};
  window.close();
  EXPECT_EQ(exiting.count(), 1);
}

// Neither Escape nor Ctrl+Pause hides the shown window or brings up a message.
TEST_F(BasicSearchWindow, EscapeDoesNotCloseTheWindow) {
  window.show();
  QTest::keyClick(&window, Qt::Key_Escape);
  QTest::keyClick(&window, Qt::Key_Pause, Qt::ControlModifier);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(messages.texts.isEmpty());
}

// With no device at all, fillTree shows the no-device dialog. Retry with nothing new keeps the
// dialog open, and Exit returns to the main window without ever filling the tree.
TEST(BasicSearchWindowDevices, NoDeviceWindowOffersRetryAndExit) {
  platform::DeviceOptions none;
  none.imagesOnly = true;
  test::ScopedCurrentDevices devices(none);
  app::CBasicSearch window;
  QSignalSpy returned(&window, &app::SearchFrame::returnedToMainWindow);
  QSignalSpy filled(&window, &app::SearchFrame::driveTreeFilled);
  int retries = 0;
  ModalAnswer noDevice([&](QDialog* d) {
    clickChild(d, "retry");  // nothing was plugged in: the window stays
    ++retries;
    EXPECT_TRUE(d->isVisible());
    clickChild(d, "exit");
  });
  window.fillTree();
  ASSERT_TRUE(returned.wait(20000));
  EXPECT_EQ(noDevice.seenClass(), QStringLiteral("dravel::app::CNoDevice"));
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(filled.count(), 0);
}

// One image path that does not exist is added to the fixture devices. The tree still fills, and
// the problem label names the unusable path.
TEST(BasicSearchWindowDevices, ADeviceThatCannotBeUsedIsNamed) {
  platform::DeviceOptions options = fixtureDevices();
  options.images.push_back("/nonexistent/missing.img");
  test::ScopedCurrentDevices devices(options);
  app::CBasicSearch window;
  fillAndWait(window);
  EXPECT_TRUE(window.deviceProblems()->isVisibleTo(&window));
  EXPECT_TRUE(window.deviceProblems()->text().contains(QStringLiteral("/nonexistent/missing.img")))
      << window.deviceProblems()->text().toStdString();
}

// The image appears only inside the dialog callback, just before Retry. The retry then finds it,
// fills the tree and hides the problem label.
TEST(BasicSearchWindowDevices, RetryAfterPluggingInADriveShowsIt) {
  test::TempDir dir;
  const auto late = dir.path() / "late.img";
  platform::DeviceOptions options;
  options.imagesOnly = true;
  options.images = {late};  // not there yet
  test::ScopedCurrentDevices devices(options);
  app::CBasicSearch window;
  QSignalSpy filled(&window, &app::SearchFrame::driveTreeFilled);
  ModalAnswer noDevice([&](QDialog* d) {
    std::filesystem::copy_file(test::fixtureImage("sample"), late);
    clickChild(d, "retry");
  });
  window.fillTree();
  ASSERT_TRUE(filled.wait(20000));
  EXPECT_EQ(noDevice.seenClass(), QStringLiteral("dravel::app::CNoDevice"));
  EXPECT_FALSE(window.deviceProblems()->isVisibleTo(&window));
  EXPECT_FALSE(window.driveTree()
                   ->findItems(QStringLiteral("C:\\ (60.77 MB - SAMPLE - FAT32)"), Qt::MatchExactly | Qt::MatchRecursive)
                   .isEmpty());
}

// ---- which real device a disk is, and images attached from the window ----

// The file dialog of "Attach Disk Image…" answered from a list; an empty
// list cancels it.
class ScopedImageChooser {
 public:
  // Installs a chooser that returns the queued paths one per call, in order. Once the queue is
  // empty it returns an empty string.
  explicit ScopedImageChooser(std::deque<std::filesystem::path> answers) : m_answers(std::move(answers)) {
    // The callback captures this, so copying is deleted: a copy would leave the installed chooser
    // pointing at the original's queue.
    app::SearchFrame::setImageChooser([this](QWidget*) {
      if (m_answers.empty()) return QString();
      const auto next = m_answers.front();
      m_answers.pop_front();
      return QString::fromStdString(next.string());
    });
  }
  // Clears the chooser on destruction. A second ScopedImageChooser replaces the first one's
  // callback while both exist.
  ~ScopedImageChooser() { app::SearchFrame::setImageChooser({}); }
  ScopedImageChooser(const ScopedImageChooser&) = delete;
  ScopedImageChooser& operator=(const ScopedImageChooser&) = delete;

 private:
  std::deque<std::filesystem::path> m_answers;
};

// Returns an empty pair when the panel has no rows, so the comparison fails instead of reading
// past the end.
std::pair<QString, QString> lastInfoRow(const app::SearchFrame& window) {
  const auto rows = infoRows(window);
  return rows.empty() ? std::pair<QString, QString>{} : rows.back();
}

// A fake sysfs USB stick named sdb, backed by the sample image, comes first among the disks and
// the mbr-mixed image second. The panel's row 14 names the device path for the stick and the file
// path for the image.
TEST(BasicSearchWindowDevices, TheDiskPanelEndsWithTheDeviceOrImageItIsReadFrom) {
  test::TempDir dir;
  test::FakeSysfs sysfs(dir / "root");
  auto stick = test::FakeSysfs::usbStick("sdb", 128520);
  stick.node = test::fixtureImage("sample");
  sysfs.add(stick);
  const auto image = test::fixtureImage("mbr-mixed");
  test::ScopedCurrentDevices devices(sysfs.options({image}));
  app::CBasicSearch window;
  fillAndWait(window);
  const auto* disks = window.driveTreeView().physicalNode();
  ASSERT_NE(disks, nullptr);
  ASSERT_EQ(disks->childCount(), 2);
  const std::pair<QString, QString> expected[] = {
      {QStringLiteral("14. Linux Device :"), QString::fromStdString((sysfs.devRoot() / "sdb").string())},
      {QStringLiteral("14. Disk Image :"), QString::fromStdString(image.string())},
  };
  for (int i = 0; i < 2; ++i) {
    window.driveTree()->setCurrentItem(disks->child(i));
    EXPECT_EQ(lastInfoRow(window), expected[i]) << i;
  }
}

// The attached copy becomes Disk3, after the fixture's Disk0 to Disk2, and is selected once the
// tree refills. Its panel ends with the image row and its partition is listed, with no message
// shown.
TEST(BasicSearchWindowDevices, AnAttachedImageIsARemovableDiskLikeAnImageGivenAtStart) {
  test::TempDir dir;
  const auto copy = dir.path() / "attached.img";
  std::filesystem::copy_file(test::fixtureImage("sample"), copy);
  test::ScopedCurrentDevices devices(fixtureDevices());
  MessageRecorder messages;
  ScopedImageChooser chooser({copy});
  app::CBasicSearch window;
  fillAndWait(window);
  QSignalSpy filled(&window, &app::SearchFrame::driveTreeFilled);
  button(window, "attachImage")->click();
  ASSERT_TRUE(filled.wait(20000));
  // Selected at once, numbered after the images given at start, and read-only as they are.
  EXPECT_EQ(window.driveTree()->currentItem()->text(0), QStringLiteral("Removable Media (Disk3 - 62.75 MB)"));
  EXPECT_EQ(lastInfoRow(window),
            (std::pair<QString, QString>{QStringLiteral("14. Disk Image :"), QString::fromStdString(copy.string())}));
  EXPECT_EQ(window.driveTree()->currentItem()->child(0)->text(0), QStringLiteral("Partition - 1 ( FAT32 )"));
  EXPECT_TRUE(messages.texts.isEmpty());
  // The same image again adds nothing.
  ScopedImageChooser again({copy});
  button(window, "attachImage")->click();
  // Attaching the same path again still refills the tree, but the disk count stays at 4.
  ASSERT_TRUE(filled.wait(20000));
  EXPECT_EQ(window.driveTreeView().physicalNode()->childCount(), 4);
}

// Three refusals in the order the chooser returns their paths: a file smaller than one sector, a
// missing file with the system's error text, and a directory. The tree keeps its 3 disks and no
// fill is left running.
TEST(BasicSearchWindowDevices, AFileThatCannotBeADiskIsRefusedSayingWhy) {
  test::TempDir dir;
  test::writeFile(dir / "tiny.img", "not a disk");
  test::ScopedCurrentDevices devices(fixtureDevices());
  MessageRecorder messages;
  ScopedImageChooser chooser({dir / "tiny.img", dir / "missing.img", dir.path()});
  app::CBasicSearch window;
  fillAndWait(window);
  for (int i = 0; i < 3; ++i) button(window, "attachImage")->click();
  const QStringList expected = {
      app::texts::imageNotAttached(QString::fromStdString((dir / "tiny.img").string()),
                                   QStringLiteral("it holds less than one sector")),
      app::texts::imageNotAttached(QString::fromStdString((dir / "missing.img").string()),
                                   QStringLiteral("No such file or directory")),
      app::texts::imageNotAttached(QString::fromStdString(dir.path().string()), QStringLiteral("it is not a regular file")),
  };
  EXPECT_EQ(messages.texts, expected);
  EXPECT_EQ(window.driveTreeView().physicalNode()->childCount(), 3);
  EXPECT_FALSE(window.fillRunning());
}

// Attaching from the no-device dialog fills the tree with the image as Disk0 and selects it. The
// override cursor is cleared afterwards.
TEST(BasicSearchWindowDevices, TheNoDeviceWindowOffersToAttachAnImage) {
  platform::DeviceOptions none;
  none.imagesOnly = true;
  test::ScopedCurrentDevices devices(none);
  ScopedImageChooser chooser({test::fixtureImage("sample")});
  app::CBasicSearch window;
  QSignalSpy filled(&window, &app::SearchFrame::driveTreeFilled);
  ModalAnswer noDevice([&](QDialog* d) { clickChild(d, "attachImage"); });
  window.fillTree();
  ASSERT_TRUE(filled.wait(20000));
  EXPECT_EQ(noDevice.seenClass(), QStringLiteral("dravel::app::CNoDevice"));
  EXPECT_EQ(window.driveTree()->currentItem()->text(0), QStringLiteral("Removable Media (Disk0 - 62.75 MB)"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace dravel::testing
