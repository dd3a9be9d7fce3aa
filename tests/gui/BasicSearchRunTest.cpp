// The Basic Search run in its window: Next, the scan on its worker with its
// progress texts, Stop, the result tree, the listings behind the populating
// window and the nothing-found advice. A fake engine with gates makes the
// timing the test's; the last tests run the real engines on the images.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "FakeBasicSearch.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CBasicSearch.h"
#include "app/CPopulate.h"
#include "app/FrameTexts.h"
#include "app/ResultBrowser.h"
#include "app/ResultTreeView.h"
#include "app/ScanProgressPanel.h"
#include "basic/ScanProgress.h"

namespace dravel::testing {
namespace {

using app::Phase;
namespace texts = app::texts;

// Spins the event loop while polling `condition`, for up to 20 s unless told otherwise (the
// real-engine test allows 120 s); false on timeout, which callers turn into ASSERT failures.
bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

// The cell texts of column `c`, top row first: column 0 holds the names and column 2 the sizes in
// the listings these tests check.
QStringList column(const controls::CHideColumn& list, int c) {
  QStringList cells;
  for (int i = 0; i < list.rowCount(); ++i) cells << list.cellText(i, c);
  return cells;
}

// The first item whose text is exactly `text`, at any depth of the result tree; nullptr when none
// matches, so callers assert before using it.
QTreeWidgetItem* resultItem(const app::CBasicSearch& window, const QString& text) {
  const auto found = window.resultTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

// Answers every Basic Search advice that opens, and counts them.
class AdviceCounter {
 public:
  // Polls every 10 ms for the active modal dialog; only one whose class name is CMsgStand is
  // counted and accepted, and any other modal dialog is left as it is.
  AdviceCounter() {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || QString::fromLatin1(dialog->metaObject()->className()) != "dravel::app::CMsgStand") return;
      // Accepting closes the dialog before the next tick, so each advice that opens is counted
      // once.
      ++count;
      dialog->accept();
    });
    m_timer.start();
  }
  // Advice dialogs answered since this counter was made; the tests expect 0 or 1.
  int count = 0;

 private:
  QTimer m_timer;
};

// Docs (2) with Letters (4), Pics (3); files in Root, Docs and Pics.
FakeScript sampleScript() {
  // Sample data for the fake engine, scanned in the order given, which is the order folders appear
  // in the tree.
  FakeScript script;
  // Each folder is {name, id, parent id}: Docs (2) and Pics (3) under Root (0), DIR3 (4) under
  // Docs.
  script.folders = {{"Docs", 2, 0}, {"Pics", 3, 0}, {"DIR3", 4, 2}};
  // DIR3 is shown as Letters once Docs's directory is read, whether by listing Docs or by
  // expanding it.
  script.directoryNames = {{4, "Letters"}};
  // Files by parent id: two in Root, two in Docs (10 and 20 bytes), five in Pics, enough for a
  // list gate after two to stop mid-listing.
  script.files = {{0, "README.TXT", 640},  {0, "_LDLOG.TXT", 2900, true}, {2, "a.txt", 10},
                  {2, "b.csv", 20},        {3, "p1.png", 1},             {3, "p2.png", 2},
                  {3, "p3.png", 3},        {3, "p4.png", 4},             {3, "p5.png", 5}};
  return script;
}

// Each test gets a window over the fixture devices and a fake engine scripted with sampleScript; a
// test may replace or change engine.script() before pressing Next.
class BasicSearchRun : public ::testing::Test {
 protected:
  void SetUp() override { fillAndWait(window); }

  // Next on the sample's FAT32 partition.
  void next() {
    // Next starts the scan of the selected partition; the drive item is found by its text.
    selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
    button(window, "next")->click();
  }
  // Waits until `count` listings have finished since the window was made.
  void waitForListings(int count) {
    // A fatal assertion here leaves only this helper, though the test is still marked failed.
    // Counts are cumulative: Root's listing after the scan is 1, and each later selection adds
    // one.
    ASSERT_TRUE(waitFor([&] { return finished.count() >= count; })) << "listing " << count << " did not finish";
  }
  void runToResult() {
    // The scan's end is seen through Root's first listing, which the window starts by itself when
    // the result is shown.
    next();
    waitForListings(1);
  }
  void select(const QString& text) {
    auto* item = resultItem(window, text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    window.resultTree()->setCurrentItem(item);
  }
  [[nodiscard]] QStringList names() const { return column(*window.infoList(), 0); }

  // Members are built top to bottom and destroyed in reverse: devices and the fake engine exist
  // before the window, the window is destroyed before them, and the spy needs the window's
  // browser.
  test::ScopedCurrentDevices devices{fixtureDevices()};
  ScopedFakeEngine engine{sampleScript()};
  MessageRecorder messages;
  AdviceCounter advice;
  app::CBasicSearch window;
  // Each emission's first argument is true when the listing ran to its end and false after a
  // cancel.
  QSignalSpy finished{&window.resultBrowser(), &app::ResultBrowser::listingFinished};
};

TEST_F(BasicSearchRun, ScanningShowsItsTextsAndTheFoldersAsTheyAreFound) {
  // Holds the scan after its first folder, so the scanning state can be checked before the scan
  // ends.
  engine.script().scanGateAfter = 1;
  next();
  ASSERT_EQ(window.phase(), Phase::Scanning);
  ASSERT_TRUE(window.lastScanStart());
  const auto& range = window.lastScanStart()->record;
  EXPECT_EQ(window.hintText(), texts::kHintScanning);
  EXPECT_EQ(window.scanProgress().modeText()->text(), QStringLiteral("Basic Search"));
  EXPECT_EQ(window.scanProgress().rangeText()->text(),
            QStringLiteral("Search Range : %1 to %2").arg(range.firstSector).arg(range.endSector));
  EXPECT_TRUE(window.activity().scanRunning);
  // The result counts as one from the start of its scan.
  EXPECT_EQ(window.activity().resultCount, 1);

  // Held after its first folder: the folder is in the tree already.
  ASSERT_TRUE(waitFor([&] { return engine.scanGate->reached() && resultItem(window, QStringLiteral("Docs")); }));
  EXPECT_EQ(renderTree(*window.resultTree()), QStringLiteral("Root\n  Docs\n"));
  EXPECT_FALSE(window.resultTree()->isEnabled());  // no ticks on a tree that is drawn again at the end
  EXPECT_EQ(window.progressText()->text(), QStringLiteral("sectors scanned of total %1").arg(range.endSector));
  // The held fake has reported a position 100 sectors into the range.
  EXPECT_EQ(window.scanProgress().currentSector()->text(), QString::number(range.firstSector + 100));
  // No listing yet: Root is listed only once the scan has ended.
  EXPECT_EQ(finished.count(), 0);

  // Released, the scan finds Pics and DIR3; the tree is then drawn whole and Root is listed.
  engine.scanGate->release();
  waitForListings(1);
  EXPECT_EQ(window.phase(), Phase::Results);
  EXPECT_EQ(window.hintText(), texts::kHintResults);
  EXPECT_FALSE(window.progressArea()->isVisibleTo(&window));
  EXPECT_FALSE(window.activity().scanRunning);
  EXPECT_FALSE(window.activity().listingRunning);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(window.resultTree()->isEnabled());
  // ORV_Miscellaneous is in the tree though the script has no such folder; it appears with an
  // empty script too.
  EXPECT_EQ(renderTree(*window.resultTree()), QStringLiteral("Root\n  Docs\n    DIR3\n  Pics\n  ORV_Miscellaneous\n"));
  EXPECT_FALSE(window.nothingFound());
  EXPECT_EQ(advice.count, 0);
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(BasicSearchRun, TheResultTreeHasImagesCheckBoxesAndNodeIds) {
  runToResult();
  auto* tree = window.resultTree();
  auto* root = tree->topLevelItem(0);
  // Root has image 0, and each folder checked below has image 1.
  EXPECT_EQ(tree->itemImage(root), 0);
  EXPECT_EQ(tree->currentItem(), root);
  for (const auto& name : {QStringLiteral("Docs"), QStringLiteral("DIR3"), QStringLiteral("ORV_Miscellaneous")}) {
    auto* item = resultItem(window, name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree->itemImage(item), 1) << name.toStdString();
    // Each item's node id maps back to that same item through the view.
    EXPECT_EQ(window.resultView().itemOf(app::ResultTreeView::nodeOf(item)), item);
  }
  // The wildcard with MatchRecursive visits every item: each must carry a check state and start
  // unchecked.
  for (auto* item : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive)) {
    ASSERT_TRUE(item->data(0, Qt::CheckStateRole).isValid()) << item->text(0).toStdString();
    EXPECT_EQ(tree->checkState(item), Qt::Unchecked);
  }
  // Checking a folder checks its subfolders and makes Root partly checked;
  // unchecking the only checked one unchecks its ancestors again.
  auto* docs = resultItem(window, QStringLiteral("Docs"));
  auto* dir3 = resultItem(window, QStringLiteral("DIR3"));
  tree->toggleCheck(docs);
  EXPECT_EQ(tree->checkState(dir3), Qt::Checked);
  EXPECT_EQ(tree->checkState(root), Qt::PartiallyChecked);
  EXPECT_EQ(tree->checkState(resultItem(window, QStringLiteral("Pics"))), Qt::Unchecked);
  tree->toggleCheck(dir3);
  EXPECT_EQ(tree->checkState(docs), Qt::Unchecked);
  EXPECT_EQ(tree->checkState(root), Qt::Unchecked);
}

TEST_F(BasicSearchRun, RootIsListedWhenTheResultIsShown) {
  runToResult();
  // Root's rows: its folders in scan order, then ORV_Miscellaneous, then its files.
  EXPECT_EQ(names(), (QStringList{QStringLiteral("Docs"), QStringLiteral("Pics"), QStringLiteral("ORV_Miscellaneous"),
                                  QStringLiteral("README.TXT"), QStringLiteral("_LDLOG.TXT")}));
  const auto* list = window.infoList();
  // Row 0 is Docs: type FOLDER, size 0, and the date and time the fake gives.
  EXPECT_EQ(list->cellText(0, 1), QStringLiteral("FOLDER"));
  EXPECT_EQ(list->cellText(0, 2), QStringLiteral("0"));
  EXPECT_EQ(list->cellText(0, 3), QStringLiteral("07-MAR-2024"));
  EXPECT_EQ(list->cellText(0, 4), QStringLiteral("10:20:30"));
  // Docs's own id and its parent's, as in sampleScript.
  EXPECT_EQ(list->cellText(0, 5), QStringLiteral("2"));  // SelfId
  EXPECT_EQ(list->cellText(0, 6), QStringLiteral("0"));  // ParentId
  // Row 4 is _LDLOG.TXT with its 2900 bytes; hidden column 8 holds its name as well.
  EXPECT_EQ(list->cellText(4, 2), QStringLiteral("2900"));
  EXPECT_EQ(list->cellText(4, 8), QStringLiteral("_LDLOG.TXT"));
  for (int c = 5; c <= 8; ++c) EXPECT_TRUE(list->isColumnHidden(c)) << c;
  EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
  EXPECT_FALSE(list->topLevelItem(3)->icon(0).isNull());
  // ORV_Miscellaneous counts among the folders: 3 folders, 2 files.
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("3 Folders, 2 Files"));
  // Root's path is the empty string.
  EXPECT_EQ(window.currentFolderPath()->text(), QString());
}

TEST_F(BasicSearchRun, SelectingAFolderListsItAndNamesItsChildren) {
  runToResult();
  select(QStringLiteral("Docs"));
  // Listing 2 is Docs's; its subfolder is already named Letters, with size 0.
  waitForListings(2);
  EXPECT_EQ(names(), (QStringList{QStringLiteral("Letters"), QStringLiteral("a.txt"), QStringLiteral("b.csv")}));
  EXPECT_EQ(column(*window.infoList(), 2), (QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("20")}));
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("1 Folders, 2 Files"));
  EXPECT_EQ(window.currentFolderPath()->text(), QStringLiteral("Docs"));
  EXPECT_NE(resultItem(window, QStringLiteral("Letters")), nullptr);  // the tree item is renamed too

  select(QStringLiteral("Letters"));
  waitForListings(3);
  // Letters holds nothing: no rows, zero counts.
  EXPECT_EQ(window.infoList()->rowCount(), 0);
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("0 Folders, 0 Files"));
  // Paths below Root join names with a backslash; Root itself adds no part.
  EXPECT_EQ(window.currentFolderPath()->text(), QStringLiteral("Docs\\Letters"));
}

TEST_F(BasicSearchRun, ExpandingAFolderNamesItsChildrenWithoutAListing) {
  runToResult();
  resultItem(window, QStringLiteral("Docs"))->setExpanded(true);
  // Expanding reads the names, yet finished stays 1: no listing ran and the path is unchanged.
  EXPECT_NE(resultItem(window, QStringLiteral("Letters")), nullptr);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(window.currentFolderPath()->text(), QString());
}

TEST_F(BasicSearchRun, CancelLeavesAPartialListAndEnablesTheWindow) {
  // Holds a listing after its second row; the first listing, Root's, has two rows only.
  engine.script().listGateAfter = 2;
  runToResult();
  select(QStringLiteral("Pics"));
  ASSERT_TRUE(waitFor([&] { return engine.listGate->reached(); }));
  auto* populate = window.resultBrowser().populatingWindow();
  ASSERT_NE(populate, nullptr);
  EXPECT_TRUE(populate->isVisible());
  EXPECT_EQ(populate->findChild<QLabel*>(QStringLiteral("text"))->text(), texts::kPopulating);
  // While the populating window shows, the main window is disabled and a wait cursor is set.
  EXPECT_FALSE(window.isEnabled());
  EXPECT_TRUE(window.activity().listingRunning);
  EXPECT_NE(QApplication::overrideCursor(), nullptr);

  // Cancel ends the listing with finished(false), keeping the two rows already shown.
  clickChild(populate, "cancel");
  waitForListings(2);
  EXPECT_FALSE(finished.last().at(0).toBool());
  EXPECT_EQ(names(), (QStringList{QStringLiteral("p1.png"), QStringLiteral("p2.png")}));
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("0 Folders, 2 Files"));
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(window.resultTree()->isEnabled());
  EXPECT_FALSE(populate->isVisible());
  EXPECT_FALSE(window.activity().listingRunning);
  // The cursor override is removed, not left behind by the cancel.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BasicSearchRun, AnotherFolderWhileAListingRunsChangesNothing) {
  engine.script().listGateAfter = 2;
  runToResult();
  select(QStringLiteral("Pics"));
  ASSERT_TRUE(waitFor([&] { return engine.listGate->reached(); }));
  // A selection made during a listing is not kept: the current item stays Pics.
  select(QStringLiteral("Docs"));
  EXPECT_EQ(window.resultTree()->currentItem()->text(0), QStringLiteral("Pics"));
  engine.listGate->release();
  waitForListings(2);
  // Lets any listing queued by the second selection start; the count must still be 2.
  QCoreApplication::processEvents();
  EXPECT_EQ(finished.count(), 2);
  EXPECT_TRUE(finished.last().at(0).toBool());
  // All five Pics files once the gate is released.
  EXPECT_EQ(names().size(), 5);
  EXPECT_EQ(window.currentFolderPath()->text(), QStringLiteral("Pics"));
  EXPECT_EQ(window.resultTree()->currentItem()->text(0), QStringLiteral("Pics"));
}

TEST_F(BasicSearchRun, StopDuringTheScanShowsWhatWasFound) {
  // Holds after two folders, Docs and Pics; DIR3 is not reached.
  engine.script().scanGateAfter = 2;
  QSignalSpy handled(&window, &app::SearchFrame::stopHandled);
  next();
  ASSERT_TRUE(waitFor([&] { return engine.scanGate->reached(); }));
  // A second stop during the same scan must not be handled twice.
  window.stop();
  window.stop();
  ASSERT_TRUE(waitFor([&] { return handled.count() >= 1; }));
  waitForListings(1);
  // Gives a second stopHandled, if one were queued, time to arrive before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(handled.count(), 1);
  EXPECT_EQ(window.phase(), Phase::Results);
  // Only folders found before the stop are in the tree, plus ORV_Miscellaneous.
  EXPECT_EQ(renderTree(*window.resultTree()), QStringLiteral("Root\n  Docs\n  Pics\n  ORV_Miscellaneous\n"));
  EXPECT_FALSE(window.activity().scanRunning);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("3 Folders, 2 Files"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BasicSearchRun, StopWaitsUntilTheScanHasEndedAndSaysSo) {
  engine.script().scanGateAfter = 1;
  engine.script().scanGateHonoursStop = false;  // a slow read that cannot look at the flag
  QSignalSpy handled(&window, &app::SearchFrame::stopHandled);
  next();
  ASSERT_TRUE(waitFor([&] { return engine.scanGate->reached(); }));
  window.stop();
  // While the held read ignores the stop, the count line says it may take a while and the phase
  // stays Scanning.
  ASSERT_TRUE(waitFor([&] { return window.countLine()->text() == texts::kItMayTakeAWhile; }));
  EXPECT_TRUE(window.countLine()->isVisibleTo(&window));
  EXPECT_EQ(window.phase(), Phase::Scanning);
  EXPECT_EQ(handled.count(), 0);

  engine.scanGate->release();
  ASSERT_TRUE(waitFor([&] { return handled.count() >= 1; }));
  waitForListings(1);
  EXPECT_EQ(window.phase(), Phase::Results);
  // Only Docs was found before the gate; Root's two files are still listed, so 2 Folders, 2 Files.
  EXPECT_EQ(renderTree(*window.resultTree()), QStringLiteral("Root\n  Docs\n  ORV_Miscellaneous\n"));
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("2 Folders, 2 Files"));
}

TEST_F(BasicSearchRun, NothingFoundShowsTheAdviceOnceAfterTheFirstListing) {
  // An empty script: no folders and no files, though a Root is still produced.
  engine.script() = FakeScript{};
  runToResult();
  EXPECT_TRUE(window.nothingFound());
  // The advice opens once, after Root's first listing.
  EXPECT_EQ(advice.count, 1);
  EXPECT_EQ(renderTree(*window.resultTree()), QStringLiteral("Root\n  ORV_Miscellaneous\n"));
  select(QStringLiteral("ORV_Miscellaneous"));
  waitForListings(2);
  select(QStringLiteral("Root"));
  waitForListings(3);
  // Later listings of the same result do not open it again.
  EXPECT_EQ(advice.count, 1);
}

TEST_F(BasicSearchRun, AnEmptyTreeGivesTheAdviceWithoutAListing) {
  engine.script() = FakeScript{};
  // No tree at all: nothing is listed, so finished stays 0, yet the advice still opens.
  engine.script().root = false;
  next();
  ASSERT_TRUE(waitFor([&] { return window.phase() == Phase::Results; }));
  EXPECT_EQ(window.resultTree()->topLevelItemCount(), 0);
  EXPECT_EQ(advice.count, 1);
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(window.isEnabled());
}

TEST_F(BasicSearchRun, TheParameterSearchsFailureIsToldThenTheAdvice) {
  engine.script() = FakeScript{};
  // A scan that ends with no geometry gives one information message captioned Message, besides the
  // advice.
  engine.script().end = ScanEnd::NoGeometry;
  runToResult();
  ASSERT_EQ(messages.requests.size(), 1u);
  EXPECT_EQ(messages.requests[0].caption, QStringLiteral("Message"));
  EXPECT_EQ(messages.requests[0].icon, controls::MessageIcon::Information);
  EXPECT_EQ(messages.requests[0].text, app::texts::kParamsNotFound);
  EXPECT_EQ(advice.count, 1);
}

// A medium that could not be read (or went away) is not an empty one: the
// window says the device is gone, not that nothing can be recovered.
TEST_F(BasicSearchRun, AVanishedDeviceIsToldInsteadOfTheAdvice) {
  engine.script() = FakeScript{};
  engine.script().root = false;
  // With DeviceUnavailable the device-gone message is shown and no advice opens, even with no
  // tree.
  engine.script().end = ScanEnd::DeviceUnavailable;
  next();
  ASSERT_TRUE(waitFor([&] { return window.phase() == Phase::Results; }));
  ASSERT_EQ(messages.requests.size(), 1u);
  EXPECT_EQ(messages.requests[0].text, app::texts::kDeviceGone);
  EXPECT_EQ(advice.count, 0);
}

TEST_F(BasicSearchRun, BackAfterTheResultAndASecondRun) {
  runToResult();
  // The spy is made before back() so the refill signal cannot be missed.
  QSignalSpy filled(&window, &app::SearchFrame::driveTreeFilled);
  window.back();
  ASSERT_TRUE(filled.wait(20000));
  EXPECT_EQ(window.resultTree()->topLevelItemCount(), 0);
  EXPECT_EQ(window.infoList()->columnCount(), 2);  // the drive information columns again
  runToResult();  // the first listing of the new result
  // runToResult's wait for one listing was already met by the first result, so this waits for the
  // new result's Root listing.
  waitForListings(2);
  // Still one result: the new one replaces the old.
  EXPECT_EQ(window.activity().resultCount, 1);
  EXPECT_EQ(window.countLine()->text(), QStringLiteral("3 Folders, 2 Files"));
}

// The progress area's texts for each stage a scan reports.
TEST(BasicSearchProgress, EachStageShowsItsTexts) {
  app::CBasicSearch window;
  auto& panel = window.scanProgress();
  auto* bar = window.progressBar();
  // Range 1000 to 5000: the bar's maximum is the span, 4000, and the current sector starts at
  // 1000.
  panel.begin(QStringLiteral("Basic Search"), 1000, 5000);
  EXPECT_EQ(window.progressText()->text(), QStringLiteral("Validating Partition ..."));
  EXPECT_EQ(panel.currentSector()->text(), QStringLiteral("1000"));
  EXPECT_EQ(bar->maximum(), 4000);

  panel.stage(basic::ScanStage::CalculatingParams);
  // While parameters are calculated, counts are shown as "300" and "/ 777" and the bar is hidden.
  panel.total(777, 0, 777);
  panel.position(300, 300);
  EXPECT_EQ(panel.paramsCurrent()->text(), QStringLiteral("300"));
  EXPECT_EQ(panel.paramsTotal()->text(), QStringLiteral("/ 777"));
  EXPECT_FALSE(panel.paramsTotal()->parentWidget()->isHidden());
  EXPECT_TRUE(bar->isHidden());

  panel.stage(basic::ScanStage::Scanning);
  panel.total(5000, 1000, 5000);
  panel.position(3000, 3000);
  EXPECT_EQ(window.progressText()->text(), QStringLiteral("sectors scanned of total 5000"));
  EXPECT_EQ(panel.currentSector()->text(), QStringLiteral("3000"));
  // The bar's value is the position less the first sector: 3000 - 1000 = 2000.
  EXPECT_EQ(bar->value(), 2000);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_TRUE(panel.paramsTotal()->parentWidget()->isHidden());

  // A span beyond the bar's range is shown in percent.
  panel.total(1ULL << 40, 0, 1ULL << 40);
  panel.position(1ULL << 39, 1ULL << 39);
  // 2^39 of 2^40 sectors is half the span, so the bar reads 50 of 100.
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 50);

  const std::pair<basic::ScanStage, QString> stages[] = {
      {basic::ScanStage::SearchingLost, QStringLiteral("Searching Lost Directories. Please wait...")},
      {basic::ScanStage::Storing, QStringLiteral("Storing Directory Information. Please wait...")},
  };
  for (const auto& [stage, text] : stages) {
    panel.stage(stage);
    EXPECT_EQ(window.progressText()->text(), text);
  }
}

// Closing the window while its scan or a listing runs ends the worker
// through its stop flag and waits for it: no hang, no crash, no wait cursor left.
TEST(BasicSearchRunClosing, TheWindowWaitsForItsWorkers) {
  // Each pass builds its own devices, fake engine and window, and holds the worker at a gate.
  for (const bool duringListing : {false, true}) {
    SCOPED_TRACE(duringListing ? "listing" : "scan");
    test::ScopedCurrentDevices devices(fixtureDevices());
    MessageRecorder messages;
    ScopedFakeEngine engine(sampleScript());
    if (duringListing)
      engine.script().listGateAfter = 2;
    else
      engine.script().scanGateAfter = 1;
    // On the heap so reset() can destroy the window while its worker is held.
    auto window = std::make_unique<app::CBasicSearch>();
    fillAndWait(*window);
    QSignalSpy finished(&window->resultBrowser(), &app::ResultBrowser::listingFinished);
    selectDriveItem(*window, QStringLiteral("Partition - 1 ( FAT32 )"));
    button(*window, "next")->click();
    if (duringListing) {
      ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
      window->resultTree()->setCurrentItem(resultItem(*window, QStringLiteral("Pics")));
      ASSERT_TRUE(waitFor([&] { return engine.listGate->reached(); }));
    } else {
      ASSERT_TRUE(waitFor([&] { return engine.scanGate->reached(); }));
    }
    // The gate is never released: destroying the window must end the held worker itself.
    window.reset();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// ---- the real engines on the project's images -----------------------------

bool engineBuilt(const char* fileSystem) {
  // An unknown name maps to FileSystemKind::Unknown; an engine counts as built when create returns
  // non-null for a one-sector range whose factory gives no reader.
  const auto kind = parseFileSystemName(fileSystem).value_or(FileSystemKind::Unknown);
  return basic::BasicSearch::create({"", kind, 0, 1}, [] { return nullptr; }) != nullptr;
}

struct RealRunCase {
  const char* fileSystem;
  QString disk;
  QString partition;
  QStringList rootFolders;  // among Root's children
  QStringList rootFiles;    // any one of them among Root's rows
};

class BasicSearchRealRun : public ::testing::TestWithParam<RealRunCase> {};

TEST_P(BasicSearchRealRun, ShowsTheFoldersOfThePartition) {
  const auto& c = GetParam();
  // Skipped, not failed, when no engine exists for this file system.
  if (!engineBuilt(c.fileSystem)) GTEST_SKIP() << "no Basic Search engine for " << c.fileSystem << " yet";
  test::ScopedCurrentDevices devices(fixtureDevices());
  MessageRecorder messages;
  AdviceCounter advice;
  app::CBasicSearch window;
  fillAndWait(window);
  QSignalSpy finished(&window.resultBrowser(), &app::ResultBrowser::listingFinished);
  QTreeWidgetItem* partition = nullptr;
  // The partition is looked for among the direct children of each disk item with the given text.
  for (auto* disk : window.driveTree()->findItems(c.disk, Qt::MatchExactly | Qt::MatchRecursive))
    for (int i = 0; i < disk->childCount(); ++i)
      if (disk->child(i)->text(0) == c.partition) partition = disk->child(i);
  ASSERT_NE(partition, nullptr);
  window.driveTree()->setCurrentItem(partition);
  button(window, "next")->click();
  // The real engine reads the image: up to 120 s for Root's first listing.
  ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }, 120000));

  auto* root = window.resultTree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), QStringLiteral("Root"));
  QStringList children;
  for (int i = 0; i < root->childCount(); ++i) children << root->child(i)->text(0);
  for (const auto& folder : c.rootFolders) EXPECT_TRUE(children.contains(folder)) << folder.toStdString();
  const auto rows = column(*window.infoList(), 0);
  // One of the expected root files is enough; on failure every row is printed, joined with '|'.
  EXPECT_TRUE(std::any_of(c.rootFiles.begin(), c.rootFiles.end(), [&](const QString& f) { return rows.contains(f); }))
      << rows.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(advice.count, 0);
  EXPECT_TRUE(messages.texts.isEmpty());
}

// Each case is named after its file system, as given in fileSystem.
INSTANTIATE_TEST_SUITE_P(
    Images, BasicSearchRealRun,
    ::testing::Values(
        RealRunCase{"FAT32", QStringLiteral("Removable Media (Disk0 - 62.75 MB)"), QStringLiteral("Partition - 1 ( FAT32 )"),
                    {QStringLiteral("Documents"), QStringLiteral("Pictures"), QStringLiteral("Music")},
                    {QStringLiteral("OLDLOG.TXT"), QStringLiteral("_LDLOG.TXT")}},
        RealRunCase{"NTFS", QStringLiteral("Removable Media (Disk1 - 156.88 MB)"), QStringLiteral("Partition - 3 ( NTFS )"),
                    {QStringLiteral("Reports")},
                    {QStringLiteral("About P3NTFS.txt")}}),
    [](const auto& param) { return std::string(param.param.fileSystem); });

}  // namespace
}  // namespace dravel::testing
