// The Signature and Video Search windows: the steps and their messages, a
// scan that lists and writes what it finds, Stop, the 2000-file rule, Open
// Containing Folder and the double click.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <fstream>

#include "CarveWindowHooks.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CSigDuplicate.h"
#include "app/CSignatureSearch.h"
#include "app/CarveTexts.h"
#include "app/DesktopOpen.h"
#include "app/FrameTexts.h"
#include "controls/CHideColumn.h"
#include "controls/SectorRangeControl.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

namespace texts = app::texts;
namespace carve_texts = app::carve_texts;
using app::CarveSearchWindow;

// Each test gets a shown Signature Search window (a CSigDuplicate) over the fixture devices.
// Members are built in declaration order, so the hooks, the destination folder, the current
// devices and the message recorder all exist before the window is constructed, and they are
// destroyed after it.
class CarveWindow : public ::testing::Test {
 protected:
  // Runs before every test body, so each test starts at step 0 on a shown window that fillAndWait
  // has already handled.
  void SetUp() override {
    window.show();
    fillAndWait(window);
  }
  // The name must be the object name of a QLineEdit inside rangeControl(); for any other name
  // findChild returns nullptr, and the call goes through that pointer.
  void setField(const char* name, const QString& value) {
    window.rangeControl()->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(value);
  }
  // Step 0 to step 1 on the sample's partition, with the destination filled.
  void toStepOne() {
    // Partition 1 of the fixture devices is the one that every step-1 test below works on.
    selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
    button(window, "next")->click();
    // If Next is refused, the recorded message texts are printed joined by '|', which shows the
    // check that kept the window at step 0.
    ASSERT_EQ(window.step(), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    // Filled only once step 1 is reached; a later test shows that Back to step 0 leaves this field
    // empty.
    window.destinationField()->setText(QString::fromStdString(dest.path().string()));
  }
  void scanAndWait() {
    // The spy is attached before Next is clicked. Next at step 1 must move to step 2, and the
    // helper then waits up to 30 s for scanEnded.
    QSignalSpy ended(&window, &CarveSearchWindow::scanEnded);
    button(window, "next")->click();
    ASSERT_EQ(window.step(), 2) << messages.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(ended.wait(30000));
  }

  // Declared first, so it is destroyed last: its destructor resets the launcher, folder opener,
  // folder chooser and destination check after the window is gone.
  CarveWindowHooks hooks;
  // The destination of every scan; one test checks that it stays empty when the destination is
  // refused.
  test::TempDir dest;
  test::ScopedCurrentDevices devices{fixtureDevices()};
  MessageRecorder messages;
  app::CSigDuplicate window;
};

TEST_F(CarveWindow, StepZeroChecksTheRange) {
  selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
  // Two Nexts, two faults: first an empty start sector, then start and end both set to 100. Each
  // refused Next adds one message, so exactly those two texts are expected, in that order, and the
  // window never leaves step 0.
  setField("startSector", QString());
  button(window, "next")->click();
  setField("startSector", QStringLiteral("100"));
  setField("endSector", QStringLiteral("100"));
  button(window, "next")->click();
  EXPECT_EQ(messages.texts,
            (QStringList{carve_texts::kEnterStartSector, QString::fromUtf8(partitions::kEndSectorMessage.data())}));
  EXPECT_EQ(window.step(), 0);
}

TEST_F(CarveWindow, StepOneListsTheTypesAndChecksTheChoiceAndTheDestination) {
  toStepOne();
  auto* list = window.extensionList();
  // Step 1 fills the type list. Every row starts checked, JPG comes first, and the thorough option
  // starts on.
  ASSERT_GT(list->topLevelItemCount(), 10);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("JPG"));
  for (int i = 0; i < list->topLevelItemCount(); ++i) EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
  EXPECT_TRUE(window.thoroughOption()->isChecked());
  EXPECT_EQ(window.infoLine(), carve_texts::resultsText(QStringLiteral("Signature")));
  // cellText(row, column) on the summary: row 0 names the mode, row 1 column 0 holds the
  // partition-type caption, and row 2 column 1 holds the value shown for the chosen partition.
  EXPECT_EQ(window.summaryList()->cellText(0, 1), QStringLiteral("Signature Search"));
  EXPECT_EQ(window.summaryList()->cellText(1, 0), QStringLiteral("2. Partition Type : "));
  EXPECT_EQ(window.summaryList()->cellText(2, 1), QStringLiteral("2048"));

  // With no type checked, Next stays at step 1 and asks for a type. checkAll afterwards lets the
  // following Next reach the destination checks.
  button(window, "uncheckAll")->click();
  button(window, "next")->click();
  EXPECT_EQ(messages.texts.takeLast(), carve_texts::kSelectExtension);
  EXPECT_EQ(window.step(), 1);
  button(window, "checkAll")->click();

  // An empty destination is refused with kInvalidDestination.
  window.destinationField()->clear();
  button(window, "next")->click();
  EXPECT_EQ(messages.texts.takeLast(), texts::kInvalidDestination);
  window.destinationField()->setText(QString::fromStdString(dest.path().string()));
  // The hook returns OnSourceDrive for any path and drive, so the filled destination is refused
  // with the matching text. CarveWindowHooks resets the hook when the fixture ends.
  CarveSearchWindow::setDestinationCheck(
      [](const std::filesystem::path&, const std::string&) { return platform::DestinationProblem::OnSourceDrive; });
  button(window, "next")->click();
  EXPECT_EQ(messages.texts.takeLast(), texts::kDestinationOnSourceDrive);
  EXPECT_EQ(window.step(), 1);
  // A refused destination leaves the folder untouched.
  EXPECT_TRUE(std::filesystem::is_empty(dest.path()));

  // Back to step 0 clears both the destination field and the type list; toStepOne shows that
  // reaching step 1 fills the list again.
  button(window, "back")->click();
  EXPECT_EQ(window.step(), 0);
  EXPECT_TRUE(window.destinationField()->text().isEmpty());
  EXPECT_EQ(window.extensionList()->topLevelItemCount(), 0);
}

TEST_F(CarveWindow, AScanListsAndWritesEveryFoundFileAndOpensThem) {
  toStepOne();
  // Trim is turned on before the scan; every type stays checked from step 1.
  window.trimOption()->setChecked(true);
  scanAndWait();
  // A successful scan raises no message.
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();
  auto* found = window.foundFiles();
  ASSERT_GT(found->count(), 3);
  // filesListed() counts every listed file. Below kListLimit nothing is cleared, so it equals the
  // list's row count.
  EXPECT_EQ(window.filesListed(), static_cast<std::uint64_t>(found->count()));
  EXPECT_TRUE(window.openFolderButton()->isVisible());
  // After the scan Back is on and Next is off, so step 2 offers no way to start the same scan
  // again.
  EXPECT_TRUE(button(window, "back")->isEnabled());
  EXPECT_FALSE(button(window, "next")->isEnabled());
  // The type table: one row per checked type, its count and newest file.
  auto* types = window.typeTable();
  EXPECT_EQ(types->cellText(0, 0), QStringLiteral("JPG"));
  // Column 2 of the type table is hidden. Summing column 1 over all rows must give filesListed();
  // for example, rows of 3 JPG and 2 PNG give 5.
  EXPECT_TRUE(types->isColumnHidden(2));
  std::uint64_t counted = 0;
  for (int row = 0; row < types->rowCount(); ++row) counted += types->cellText(row, 1).toULongLong();
  EXPECT_EQ(counted, window.filesListed());

  // Every listed file lies where its row says, and opens with a double click.
  for (int i = 0; i < found->count(); ++i)
    EXPECT_TRUE(QFileInfo::exists(found->item(i)->data(Qt::UserRole).toString())) << found->item(i)->text().toStdString();
  // openItem is the double-click path. It goes through DesktopOpen, whose launcher the hooks
  // replace, so the path is recorded in hooks.opened; the row's UserRole path was checked above to
  // exist.
  window.openItem(found->item(0));
  ASSERT_EQ(hooks.opened.size(), 1);
  // The opened path must end in /General/, then one folder named after the file's own parent
  // directory, then the row text: the file lies one folder below General, whatever that folder is
  // called.
  EXPECT_TRUE(hooks.opened.front().endsWith(QStringLiteral("/General/") + QFileInfo(hooks.opened.front()).dir().dirName() +
                                            QStringLiteral("/") + found->item(0)->text()));
  window.openContainingFolder();
  // The folder opener hook records the folder, which is under the destination: a product folder,
  // then Signature Search.
  EXPECT_EQ(hooks.folders, QStringList{QString::fromStdString(
                               (dest.path() / "Kestavine USB Drive Recovery/Signature Search").string())});

  // Back from step 2 to step 1 empties the found list, hides Open Containing Folder and turns Next
  // on again.
  button(window, "back")->click();
  EXPECT_EQ(window.step(), 1);
  EXPECT_EQ(window.foundFiles()->count(), 0);
  EXPECT_FALSE(window.openFolderButton()->isVisible());
  EXPECT_TRUE(button(window, "next")->isEnabled());
}

// A disk image of `sectors` sectors whose first `headers` sectors each begin
// with a JPEG header, the rest zeros (sparse).
std::filesystem::path headerDisk(const test::TempDir& dir, std::uint64_t sectors, std::uint64_t headers,
                                 const std::string& header) {
  // For example, sectors 4096 and headers 2001 write 2001 × 512 = 1,024,512 bytes, and resize_file
  // then extends the file to 4096 × 512 = 2,097,152 bytes, the rest reading as zeros. headers must
  // not exceed sectors, or resize_file cuts header sectors off, and header must fit in 512 bytes.
  const auto path = dir / "headers.img";
  std::ofstream out(path, std::ios::binary);
  std::vector<char> sector(512, 0);
  std::copy(header.begin(), header.end(), sector.begin());
  for (std::uint64_t i = 0; i < headers; ++i) out.write(sector.data(), 512);
  // Closed first so that the header sectors are written out before the file's size is changed.
  out.close();
  std::filesystem::resize_file(path, sectors * 512);
  return path;
}

// What each window searches for on a disk of headers: a JPEG picture, or an MP4 video.
template <typename Window>
struct Searched;
// Each specialization gives the bytes that start each header sector and the type key that the
// window's type list and found file names use.
template <>
struct Searched<app::CSigDuplicate> {
  static inline const std::string header{"\xFF\xD8\xFF\xE0", 4};
  // The key is both the text of the single extension row that open() checks and the prefix and
  // suffix of each found file's name.
  static inline const QString key = QStringLiteral("JPG");
};
template <>
struct Searched<app::CSignatureSearch> {
  // The literal begins with null characters, so its length, 12, is passed explicitly; built from
  // the pointer alone, the string would end at the first null and be empty.
  static inline const std::string header{"\0\0\0\x18" "ftypisom", 12};
  static inline const QString key = QStringLiteral("MP4");
};

// The devices and the window are made only in open(), after the disk image exists, so each test
// picks its own disk size.
template <typename Window>
class CarveWindowOnOwnDisk : public ::testing::Test {
 protected:
  // Takes the window to step 1 on the image with exactly one type checked, this window's key. Call
  // it before anything uses window, which is null until then.
  void open(std::uint64_t sectors, std::uint64_t headers) {
    platform::DeviceOptions options;
    // imagesOnly limits the current devices to the single image.
    options.imagesOnly = true;
    options.images = {headerDisk(images, sectors, headers, Searched<Window>::header)};
    // The devices become current before the window is constructed, as in the fixture above.
    devices = std::make_unique<test::ScopedCurrentDevices>(options);
    window = std::make_unique<Window>();
    window->show();
    fillAndWait(*window);
    window->driveTree()->setCurrentItem(window->driveTreeView().physicalNode()->child(0));
    button(*window, "next")->click();
    ASSERT_EQ(window->step(), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    window->destinationField()->setText(QString::fromStdString(dest.path().string()));
    // All types are turned off, then only the key's row is turned on; findItems must find exactly
    // one row with that text.
    window->checkAll(false);
    const auto rows = window->extensionList()->findItems(Searched<Window>::key, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    rows.front()->setCheckState(0, Qt::Checked);
    // Thorough is turned off for these scans, although it starts on by default.
    window->thoroughOption()->setChecked(false);
  }
  // Destroyed in reverse order: the window first, then the devices, messages, both folders, and
  // the hooks last.
  CarveWindowHooks hooks;
  test::TempDir images;
  test::TempDir dest;
  MessageRecorder messages;
  std::unique_ptr<test::ScopedCurrentDevices> devices;
  std::unique_ptr<Window> window;
};

using BothWindows = ::testing::Types<app::CSigDuplicate, app::CSignatureSearch>;
// Every TYPED_TEST below runs once for each window type, with TypeParam set to that type.
TYPED_TEST_SUITE(CarveWindowOnOwnDisk, BothWindows);

TYPED_TEST(CarveWindowOnOwnDisk, TheListIsClearedAfter2000FilesAndTheCountsGoOn) {
  auto& win = this->window;
  // kListLimit + 1 headers on 4096 sectors. The expected texts below assume kListLimit is 2000, so
  // 2001 headers give 2001 found files, one past the limit.
  this->open(4096, CarveSearchWindow::kListLimit + 1);
  QSignalSpy ended(win.get(), &CarveSearchWindow::scanEnded);
  bool clearingSeen = false;
  // The clearing window is looked for both on every listed file and every 50 ms, so a clearing
  // window that is shown only briefly is still seen by one of them.
  QObject::connect(win.get(), &CarveSearchWindow::fileListed, [&] {
    if (win->clearingWindow() != nullptr) clearingSeen = true;
  });
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (auto* clearing = win->clearingWindow()) {
      clearingSeen = true;
      // When the clearing window is shown, it reads kClearing and then the window kind's cleared
      // text.
      EXPECT_EQ(clearing->firstLine(), carve_texts::kClearing);
      EXPECT_EQ(clearing->secondLine(), win->kind().clearedText);
    }
  });
  probe.start(50);
  button(*win, "next")->click();
  ASSERT_TRUE(ended.wait(30000));
  // scanEnded can arrive while the 2001st file is still unlisted; a filesListed() below kListLimit
  // + 1 means one more fileListed is still due.
  if (win->filesListed() < CarveSearchWindow::kListLimit + 1u) {
    QSignalSpy listed(win.get(), &CarveSearchWindow::fileListed);
    ASSERT_TRUE(listed.wait(5000));  // the last one waits for the clearing
  }
  EXPECT_TRUE(clearingSeen);
  // After the clear, only the file past the limit is listed. It is named key + "02001." + key, for
  // example "JPG02001.JPG" or "MP402001.MP4".
  EXPECT_EQ(win->foundFiles()->count(), 1);
  const QString key = Searched<TypeParam>::key;
  EXPECT_EQ(win->foundFiles()->item(0)->text(), key + QStringLiteral("02001.") + key);
  EXPECT_TRUE(win->clearedLabel()->isVisible());
  // The type table's counts run on past the clear: columns 1 and 4 of the key's row both read
  // 2001.
  EXPECT_EQ(win->typeTable()->cellText(0, 1), QStringLiteral("2001"));
  EXPECT_EQ(win->typeTable()->cellText(0, 4), QStringLiteral("2001"));
}

TYPED_TEST(CarveWindowOnOwnDisk, StopEndsTheScanAndKeepsWhatWasFound) {
  auto& win = this->window;
  // 6 × 1024 × 1024 = 6,291,456 sectors of 512 bytes, or 3,221,225,472 bytes, with headers only in
  // sectors 0 to 2, so the scan still has much left to read when Stop comes.
  this->open(6 * 1024 * 1024, 3);  // 3 GiB, read as zeros after the first sectors
  QSignalSpy ended(win.get(), &CarveSearchWindow::scanEnded);
  QSignalSpy listed(win.get(), &CarveSearchWindow::fileListed);
  button(*win, "next")->click();
  // The scan is already running when the click returns.
  ASSERT_TRUE(win->scanRunning());
  // The first two end at the next header; the third is open when Stop comes.
  while (listed.count() < 2) ASSERT_TRUE(listed.wait(10000));
  // Back is disabled while the scan runs.
  EXPECT_FALSE(button(*win, "back")->isEnabled());
  button(*win, "back")->click();  // ignored while the scan runs
  EXPECT_EQ(win->step(), 2);
  win->stopButton()->click();
  // Stop disables itself at once, before scanEnded arrives.
  EXPECT_FALSE(win->stopButton()->isEnabled());
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_FALSE(win->scanRunning());
  // Three files are found: the third, which was open when Stop came, is kept beside the two that
  // ended at a header.
  EXPECT_EQ(win->foundFiles()->count(), 3);
  EXPECT_TRUE(button(*win, "back")->isEnabled());
  EXPECT_TRUE(win->openFolderButton()->isVisible());
}

// The Video Search window, a CSignatureSearch, is built without the fixture and without hooks,
// since nothing is opened. It shares the carve steps but shows its own title, cleared-list text,
// help tooltip, first type and summary mode.
TEST(VideoWindow, HasItsOwnTextsAndDatabases) {
  test::ScopedCurrentDevices devices{fixtureDevices()};
  MessageRecorder messages;
  app::CSignatureSearch window;
  fillAndWait(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Video Search"));
  EXPECT_EQ(window.clearedLabel()->text(),
            QStringLiteral("To maintain the speed of recovery, recovered file window is cleared after every 2000 videos."));
  EXPECT_EQ(window.rangeControl()->helpButton()->toolTip(), QStringLiteral("Help for Sector Range"));
  selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
  button(window, "next")->click();
  ASSERT_EQ(window.step(), 1);
  EXPECT_EQ(window.extensionList()->topLevelItem(0)->text(0), QStringLiteral("AVI"));
  EXPECT_EQ(window.summaryList()->cellText(0, 1), QStringLiteral("Video Search"));
  EXPECT_EQ(window.infoLine(), carve_texts::resultsText(QStringLiteral("Video")));
}

}  // namespace
}  // namespace dravel::testing
