// Reading a Basic Search result in its window: deleted items drawn apart
// and filtered, the content list sorted by its rows' values, the keyboard
// and the focus, the populating window only for a listing that takes a
// while, and the columns sized to what a listing brought.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include "FakeBasicSearch.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CBasicSearch.h"
#include "app/CPopulate.h"
#include "app/ContentListRows.h"
#include "app/DeletedMarks.h"
#include "app/DesktopOpen.h"
#include "app/ResultBrowser.h"
#include "app/ResultCommands.h"
#include "app/ResultTreeView.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

using app::RowFilter;

// Runs the event loop until the condition holds or the time runs out. The 20-second default lets a
// listing that never ends fail its assertion instead of hanging the run.
bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

// Root holds Docs, the deleted Old, the orphan folder, and three files whose
// names, types, sizes, dates and times each sort in another order (and
// whose sizes and dates sort otherwise again as text); one file is deleted.
FakeScript browsingScript() {
  FakeScript script;
  script.folders = {{"Docs", 2, 0}, {"Old", 3, 0, true}};
  // Sizes 5 < 300 < 1000 give a.bin, b10.txt, B2.log, and dates 2021 < 2023 < 2024 give B2.log,
  // b10.txt, a.bin. B2.log carries the true flag, matching its being the deleted file in the tests
  // below.
  script.files = {
      {0, "b10.txt", 300, false, results::Timestamp{2023, 5, 1, 9, 0, 0}, "Movie"},
      {0, "B2.log", 1000, true, results::Timestamp{2021, 12, 31, 23, 59, 59}, "Archive"},
      {0, "a.bin", 5, false, results::Timestamp{2024, 1, 15, 8, 30, 0}, "Zip"},
      {2, "inside.txt", 10},
  };
  return script;
}

// Every test starts on the root listing. SetUp shows the window, fills its drive tree, picks the
// FAT32 partition, presses Next and waits for the first listingFinished.
class ResultBrowsing : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show();
    fillAndWait(window);
    selectDriveItem(window, QStringLiteral("Partition - 1 ( FAT32 )"));
    button(window, "next")->click();
    waitForListings(1);
  }

  // The count is cumulative, because the spy keeps every listingFinished since it was built.
  // SetUp's root listing is 1, so the Nth listing in a test waits for N.
  void waitForListings(int count) {
    ASSERT_TRUE(waitFor([&] { return finished.count() >= count; })) << "listing " << count << " did not finish";
  }
  QTreeWidgetItem* treeItem(const QString& text) const { return resultItem(window, text); }
  QTreeWidgetItem* row(const QString& name) const { return contentRow(window, name); }
  // The names the list shows, top to bottom, hidden rows left out.
  QStringList shownNames() const {
    QStringList names;
    for (int i = 0; i < window.infoList()->topLevelItemCount(); ++i) {
      const auto* item = window.infoList()->topLevelItem(i);
      if (!item->isHidden()) names << item->text(0);
    }
    return names;
  }
  // Emits the header's sectionClicked as a mouse click would, so no screen position of the section
  // is needed.
  void clickHeader(int column) { emit window.infoList()->header()->sectionClicked(column); }
  app::ContentListView& listView() const { return window.resultBrowser().listView(); }

  // Members are built in declaration order. The fake devices and engine exist before the window is
  // constructed and are destroyed after it. The spy comes last because it needs the window's
  // browser.
  test::ScopedCurrentDevices devices{fixtureDevices()};
  ScopedFakeEngine engine{browsingScript()};
  MessageRecorder messages;
  app::CBasicSearch window;
  QSignalSpy finished{&window.resultBrowser(), &app::ResultBrowser::listingFinished};
};

// ---- deleted items --------------------------------------------------------

TEST_F(ResultBrowsing, DeletedItemsAreDrawnApartWithATooltip) {
  struct Case {
    QTreeWidgetItem* item;
    bool deleted;
    QString tip;
  };
  // Each case gives an item, whether it must be drawn in the deleted colour, and its tooltip. The
  // orphan folder has a tip but the normal colour, and live items have no tip. Tree items and list
  // rows are both checked.
  const Case cases[] = {
      {treeItem(QStringLiteral("Old")), true, app::kDeletedFolderTip},
      {treeItem(QStringLiteral("Docs")), false, QString()},
      {treeItem(QStringLiteral("ORV_Miscellaneous")), false, app::kOrphanFolderTip},
      {row(QStringLiteral("Old")), true, app::kDeletedFolderTip},
      {row(QStringLiteral("B2.log")), true, app::kDeletedFileTip},
      {row(QStringLiteral("a.bin")), false, QString()},
      {row(QStringLiteral("ORV_Miscellaneous")), false, app::kOrphanFolderTip},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.item, nullptr);
    SCOPED_TRACE(c.item->text(0).toStdString());
    EXPECT_EQ(c.item->foreground(0).color() == app::deletedTextColour(), c.deleted);
    EXPECT_EQ(c.item->toolTip(0), c.tip);
  }
  // The deleted file's icon carries the mark; a live one of the same type does not.
  results::ContentRow plain;
  // A row with only its name set gives the icon a live file of that type would get. The shown
  // B2.log, being deleted, must differ from it, while the live b10.txt must match it exactly.
  plain.name = "B2.log";
  EXPECT_NE(row(QStringLiteral("B2.log"))->icon(0).cacheKey(), app::contentIcon(plain).cacheKey());
  plain.name = "b10.txt";
  EXPECT_EQ(row(QStringLiteral("b10.txt"))->icon(0).cacheKey(), app::contentIcon(plain).cacheKey());
  EXPECT_TRUE(app::ResultTreeView::isDeleted(treeItem(QStringLiteral("Old"))));
}

TEST_F(ResultBrowsing, TheFilterShowsAllDeletedOrLiveItems) {
  // The counts in the entries: Old and B2.log are deleted (2), and Docs, ORV_Miscellaneous,
  // b10.txt and a.bin are live (4).
  auto* box = listView().filterBox();
  EXPECT_EQ(box->itemText(1), QStringLiteral("Deleted items only (2)"));
  EXPECT_EQ(box->itemText(2), QStringLiteral("Live items only (4)"));
  const QStringList all = shownNames();
  ASSERT_EQ(all.size(), 6);
  // a.bin is selected before the deleted-only step hides it, so the end of the loop can check that
  // hiding it also unselected it.
  row(QStringLiteral("a.bin"))->setSelected(true);
  struct Case {
    int index;
    QStringList shown;
  };
  const Case cases[] = {
      {1, {QStringLiteral("Old"), QStringLiteral("B2.log")}},
      {2, {QStringLiteral("Docs"), QStringLiteral("ORV_Miscellaneous"), QStringLiteral("b10.txt"), QStringLiteral("a.bin")}},
      {0, all},
  };
  for (const auto& c : cases) {
    // setCurrentIndex alone does not emit activated, because a combo box emits it only on a user's
    // choice, so the test emits it to reach the filter handling. The last case, index 0, brings
    // all six rows back.
    box->setCurrentIndex(c.index);
    emit box->activated(c.index);
    EXPECT_EQ(shownNames(), c.shown) << c.index;
  }
  // A row the filter hid left the selection: Save never takes what cannot be seen.
  EXPECT_FALSE(row(QStringLiteral("a.bin"))->isSelected());

  // The filter holds for the next folder's listing.
  listView().setFilter(RowFilter::DeletedOnly);
  window.resultTree()->setCurrentItem(treeItem(QStringLiteral("Docs")));
  waitForListings(2);
  EXPECT_TRUE(shownNames().isEmpty());
  EXPECT_EQ(window.infoList()->topLevelItemCount(), 1);
}

// ---- sorting ----------------------------------------------------------------

struct SortCase {
  const char* name;
  int column;
  QStringList ascendingFiles;
};
// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class ContentSorting : public ResultBrowsing, public ::testing::WithParamInterface<SortCase> {};

TEST_P(ContentSorting, ByTheRowsValuesBothWaysWithFoldersFirst) {
  const auto& c = GetParam();
  // Each pass clicks the same header once: the first click sorts ascending, the second descending.
  // The expected files are reversed after each pass. The three folders (Docs, Old,
  // ORV_Miscellaneous) must lead in both orders.
  auto files = c.ascendingFiles;
  for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
    SCOPED_TRACE(order == Qt::AscendingOrder ? "ascending" : "descending");
    clickHeader(c.column);
    const auto* header = window.infoList()->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), c.column);
    EXPECT_EQ(header->sortIndicatorOrder(), order);
    const QStringList names = shownNames();
    ASSERT_EQ(names.size(), 6);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row(names[i])->text(1), QStringLiteral("FOLDER")) << names[i].toStdString();
    EXPECT_EQ(names.mid(3), files);
    std::reverse(files.begin(), files.end());
  }
}

// Type: Archive < Movie < Zip gives B2.log, b10.txt, a.bin. Time: 08:30:00 < 09:00:00 < 23:59:59
// gives a.bin, b10.txt, B2.log. The last argument names each instance after its column.
INSTANTIATE_TEST_SUITE_P(
    Columns, ContentSorting,
    ::testing::Values(
        // Names ignore case and read numbers as numbers: B2 before b10.
        SortCase{"Name", 0, {QStringLiteral("a.bin"), QStringLiteral("B2.log"), QStringLiteral("b10.txt")}},
        SortCase{"Type", 1, {QStringLiteral("B2.log"), QStringLiteral("b10.txt"), QStringLiteral("a.bin")}},
        // As text "1000" < "300" < "5".
        SortCase{"Size", 2, {QStringLiteral("a.bin"), QStringLiteral("b10.txt"), QStringLiteral("B2.log")}},
        // As text "01-JAN-2024" < "01-MAY-2023" < "31-DEC-2021".
        SortCase{"Date", 3, {QStringLiteral("B2.log"), QStringLiteral("b10.txt"), QStringLiteral("a.bin")}},
        SortCase{"Time", 4, {QStringLiteral("a.bin"), QStringLiteral("b10.txt"), QStringLiteral("B2.log")}}),
    [](const auto& param) { return std::string(param.param.name); });

// Sorting by size, then going into Docs and back to the root, makes two fresh listings. The root's
// files must still come in size-as-text order.
TEST_F(ResultBrowsing, AChosenSortHoldsForTheNextListingAndSaveFindsTheRows) {
  clickHeader(2);  // by size
  window.resultTree()->setCurrentItem(treeItem(QStringLiteral("Docs")));
  waitForListings(2);
  window.resultTree()->setCurrentItem(window.resultTree()->topLevelItem(0));
  waitForListings(3);
  EXPECT_EQ(shownNames().mid(3),
            (QStringList{QStringLiteral("a.bin"), QStringLiteral("b10.txt"), QStringLiteral("B2.log")}));
  // Each item still names its own row.
  for (const auto& name : shownNames()) {
    // Sorting moved items away from the order they were listed in. rowOf must still give each item
    // the row whose name it shows, which is how Save finds the rows.
    const auto* shown = window.resultBrowser().rowOf(row(name));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(QString::fromStdString(shown->name), name);
  }
}

// ---- keyboard and focus -------------------------------------------------------

class ScopedLaunches {
 public:
  // Replaces the desktop launcher with one that records each path and reports success, so nothing
  // is really opened. The destructor puts back an empty launcher. Copying is deleted because the
  // lambda captures this, so a copy would leave the launcher writing into the original.
  ScopedLaunches() {
    app::DesktopOpen::setLauncher([this](const QString& path) {
      opened << path;
      return true;
    });
  }
  ~ScopedLaunches() { app::DesktopOpen::setLauncher({}); }
  ScopedLaunches(const ScopedLaunches&) = delete;
  ScopedLaunches& operator=(const ScopedLaunches&) = delete;
  QStringList opened;
};

TEST_F(ResultBrowsing, ArrowKeysInTheTreeListFoldersAndKeepTheFocus) {
  auto* tree = window.resultTree();
  // The window is made active and the test waits for focus, because key clicks act only on the
  // focused tree. Each move changes the current folder and starts one listing, hence the waits for
  // 2, 3 and 4.
  QApplication::setActiveWindow(&window);
  tree->setFocus();
  ASSERT_TRUE(waitFor([&] { return tree->hasFocus(); }));
  QTest::keyClick(tree, Qt::Key_Down);  // Root → Docs
  waitForListings(2);
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Docs"));
  EXPECT_EQ(shownNames(), QStringList{QStringLiteral("inside.txt")});
  EXPECT_TRUE(tree->hasFocus());
  QTest::keyClick(tree, Qt::Key_End);
  waitForListings(3);
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("ORV_Miscellaneous"));
  EXPECT_TRUE(tree->hasFocus());
  QTest::keyClick(tree, Qt::Key_Home);
  waitForListings(4);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
  // Space ticks, Enter folds and unfolds.
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(tree->checkState(tree->topLevelItem(0)), Qt::Checked);
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
}

TEST_F(ResultBrowsing, AListingThatTakesAWhileGivesTheFocusBack) {
  // With listGateAfter at 0, the listing holds at engine.listGate until it is released. That is
  // long enough for the populating window to appear and the main window to be disabled. Once the
  // listing ends, the tree must hold the focus again.
  engine.script().listGateAfter = 0;
  auto* tree = window.resultTree();
  QApplication::setActiveWindow(&window);
  tree->setFocus();
  ASSERT_TRUE(waitFor([&] { return tree->hasFocus(); }));
  QTest::keyClick(tree, Qt::Key_Down);
  ASSERT_TRUE(waitFor([&] {
    const auto* populate = window.resultBrowser().populatingWindow();
    return populate != nullptr && populate->isVisible();
  }));
  EXPECT_FALSE(window.isEnabled());
  engine.listGate->release();
  waitForListings(2);
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(waitFor([&] { return tree->hasFocus(); }));
}

TEST_F(ResultBrowsing, EnterSpaceAndTheMenuKeyInTheList) {
  ScopedLaunches launches;
  test::TempDir temporary;
  // Opening a file uses a base inside a TempDir that the test owns. The base is reset to empty
  // before the tree part.
  app::OpenCommand::setTemporaryBase(temporary.path());
  auto* list = window.infoList();
  QApplication::setActiveWindow(&window);
  list->setFocus();
  list->setCurrentItem(row(QStringLiteral("a.bin")));
  // a.bin is made current but left unselected, so the first Space selects it and the second
  // unselects it.
  list->clearSelection();
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_TRUE(row(QStringLiteral("a.bin"))->isSelected());
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_FALSE(row(QStringLiteral("a.bin"))->isSelected());

  QTest::keyClick(list, Qt::Key_Menu);
  auto* menu = window.resultCommands().listMenu();
  EXPECT_TRUE(menu->isVisible());
  menu->hide();

  // Return on the current file a.bin runs OpenCommand. Its finished signal and exactly one
  // recorded launch show that the open reached the launcher.
  QSignalSpy opens(&window.resultCommands().openCommand(), &app::OpenCommand::finished);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return opens.count() == 1; }));
  EXPECT_EQ(launches.opened.size(), 1);

  // Enter on a folder row goes into the folder.
  list->setCurrentItem(row(QStringLiteral("Docs")));
  // The keypad Enter is used here and Return above, so both keys are covered.
  QTest::keyClick(list, Qt::Key_Enter);
  waitForListings(2);
  EXPECT_EQ(window.resultTree()->currentItem()->text(0), QStringLiteral("Docs"));
  app::OpenCommand::setTemporaryBase({});

  auto* tree = window.resultTree();
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Menu);
  EXPECT_TRUE(window.resultCommands().treeMenu()->isVisible());
  window.resultCommands().treeMenu()->hide();
}

// ---- the populating window ------------------------------------------------------

TEST_F(ResultBrowsing, AQuickListingNeitherShowsThePopulatingWindowNorDisablesTheWindow) {
  bool disabled = false;
  QTimer watch;
  // A 1 ms timer samples isEnabled while the listing runs and latches any moment the window was
  // off. After the listing, the test waits past kPopulateDelayMs, so a delayed populating window
  // would have had time to appear.
  QObject::connect(&watch, &QTimer::timeout, [&] { disabled = disabled || !window.isEnabled(); });
  watch.start(1);
  window.resultTree()->setCurrentItem(treeItem(QStringLiteral("Docs")));
  EXPECT_TRUE(window.isEnabled());
  waitForListings(2);
  QTest::qWait(app::ResultBrowser::kPopulateDelayMs + 100);
  EXPECT_FALSE(disabled);
  EXPECT_EQ(window.resultBrowser().populatingWindow(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ResultBrowsing, ALongListingShowsItAfterAMoment) {
  engine.script().listGateAfter = 0;
  window.resultTree()->setCurrentItem(treeItem(QStringLiteral("Docs")));
  // Not at once: the listing may well end first.
  EXPECT_EQ(window.resultBrowser().populatingWindow(), nullptr);
  EXPECT_TRUE(window.isEnabled());
  // The listing is held at the gate, so it is still running while no populating window exists yet.
  EXPECT_TRUE(window.activity().listingRunning);
  ASSERT_TRUE(waitFor([&] {
    const auto* populate = window.resultBrowser().populatingWindow();
    return populate != nullptr && populate->isVisible();
  }));
  EXPECT_FALSE(window.isEnabled());
  // While the populating window shows, a busy override cursor is set.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  engine.listGate->release();
  waitForListings(2);
  // After the listing, the populating window still exists but is hidden, and the override cursor
  // is gone.
  EXPECT_FALSE(window.resultBrowser().populatingWindow()->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- columns ------------------------------------------------------------------------

TEST_F(ResultBrowsing, ColumnsFitTheirContentAndNameTakesTheRest) {
  auto* list = window.infoList();
  // Columns 1 to 4 must each be at least their header's size hint and strictly wider than the
  // widest cell text they hold.
  for (const int column : {1, 2, 3, 4}) {
    EXPECT_GE(list->columnWidth(column), list->header()->sectionSizeHint(column)) << column;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      const QString text = list->topLevelItem(i)->text(column);
      EXPECT_GT(list->columnWidth(column), list->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
  }
  // Name has what the others leave: the last column is not stretched over it.
  int others = 0;
  for (const int column : {1, 2, 3, 4}) others += list->columnWidth(column);
  // Name takes what the other four leave, so together they reach at least the viewport's width.
  EXPECT_GE(list->columnWidth(0) + others, list->viewport()->width());
  // Time is the last column, and this bound, its hint plus the width of "00:00:00", shows it was
  // not stretched to fill the view.
  EXPECT_LE(list->columnWidth(4), list->header()->sectionSizeHint(4) + list->fontMetrics().horizontalAdvance(
                                                                            QStringLiteral("00:00:00")));
  // The columns stay where the user can see them, and resizable.
  EXPECT_LE(list->header()->sectionPosition(3) + list->columnWidth(3), list->viewport()->width());
  for (const int column : {0, 1, 2, 3, 4})
    EXPECT_EQ(list->header()->sectionResizeMode(column), QHeaderView::Interactive) << column;
}

}  // namespace
}  // namespace dravel::testing
