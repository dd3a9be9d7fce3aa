/*
 * Connects a search window's result tree and content list to the save and open commands. The
 * constructor builds both context menus, switches both widgets to custom context menus and
 * installs this object as their event filter. Mouse menus then arrive through
 * customContextMenuRequested, while keyboard menus and key presses come through eventFilter, which
 * sends keys to treeKey or listKey. Each entry point checks resultShown and busy before it hands
 * the result from m_result to m_save or m_open. Because busy covers both commands, none of these
 * entry points starts a save or an open while either one runs.
 */
#include "ResultCommands.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItem>
#include <algorithm>

#include "ContentListRows.h"
#include "FrameTexts.h"
#include "ResultBrowser.h"
#include "ResultTreeView.h"
#include "SearchFrame.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"

namespace dravel::app {
namespace {

// A fully checked item is added whole and its subtree is not visited, a partly checked one is
// descended into, and an unchecked one adds nothing. For example, Root partly checked, with A
// checked and B partly checked whose child C is checked, gives wholeFolders {A, C}.
void addCheckedBelow(const controls::CTreeClass& tree, QTreeWidgetItem* item, results::SaveRequest& request) {
  switch (tree.checkState(item)) {
    case Qt::Checked: request.wholeFolders.push_back(ResultTreeView::nodeOf(item)); return;
    case Qt::PartiallyChecked:
      for (int i = 0; i < item->childCount(); ++i) addCheckedBelow(tree, item->child(i), request);
      return;
    case Qt::Unchecked: return;
  }
}

// An item counts as having a box only if its check-state data was ever set.
bool hasCheckBox(const QTreeWidgetItem* item) { return item->data(0, Qt::CheckStateRole).isValid(); }

// Shift+F10 must carry exactly Shift; Ctrl+Shift+F10 is not a menu key.
bool isMenuKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent& key) { return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter; }

// Where a menu asked for from the keyboard opens: at the current item.
QPoint currentItemPoint(const QTreeWidget& view) {
  // The point is in viewport coordinates, which is what showTreeMenu and showListMenu map with
  // viewport()->mapToGlobal. With no current item, or an invalid rectangle, the menu opens at the
  // middle of the viewport.
  if (const auto* item = view.currentItem()) {
    const QRect box = view.visualItemRect(item);
    if (box.isValid()) return box.center();
  }
  return view.viewport()->rect().center();
}

}  // namespace

// Each top-level item is a starting point, in order, so the request lists folders in tree order.
results::SaveRequest checkedFolders(const ResultTreeView& view) {
  results::SaveRequest request;
  const auto* tree = view.tree();
  for (int i = 0; i < tree->topLevelItemCount(); ++i) addCheckedBelow(*tree, tree->topLevelItem(i), request);
  return request;
}

ResultCommands::ResultCommands(SearchFrame& frame, ResultTreeView& view, ResultBrowser& browser,
                               ResultSource result)
    : m_frame(frame), m_view(view), m_browser(browser), m_result(std::move(result)), m_save(frame), m_open(frame),
      m_treeMenu(std::make_unique<QMenu>()), m_listMenu(std::make_unique<QMenu>()) {
  auto* tree = m_view.tree();
  auto* list = m_frame.infoList();
  // The tree menu's Save goes through the frame's save rather than calling saveChecked directly.
  m_treeMenu->addAction(QStringLiteral("Save"), &m_frame, &SearchFrame::save);
  // Open acts on whatever item is current when the action fires.
  m_listMenu->addAction(QStringLiteral("Open"), this, [this] { openRow(m_frame.infoList()->currentItem()); });
  m_listMenu->addSeparator();
  m_listMenu->addAction(QStringLiteral("Save"), this, &ResultCommands::saveSelectedRows);
  m_listMenu->addAction(QStringLiteral("Save All"), this, &ResultCommands::saveAllRows);

  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  // Extended selection lets Shift and Ctrl pick several rows, which saveSelectedRows then gathers.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(tree, &QWidget::customContextMenuRequested, this, &ResultCommands::showTreeMenu);
  connect(list, &QWidget::customContextMenuRequested, this, &ResultCommands::showListMenu);
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { openRow(item); });
  // The filter sees key presses and context-menu events before the widgets handle them.
  for (QWidget* widget : {static_cast<QWidget*>(tree), static_cast<QWidget*>(list)}) widget->installEventFilter(this);
}

bool ResultCommands::eventFilter(QObject* watched, QEvent* event) {
  auto* tree = m_view.tree();
  auto* list = m_frame.infoList();
  // Only keyboard-made menu events are handled here, placed at the current item; mouse ones reach
  // the widget, which emits customContextMenuRequested with the pointer position.
  if (event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    if (watched == tree) showTreeMenu(currentItemPoint(*tree));
    if (watched == list) showListMenu(currentItemPoint(*list));
    // The event is consumed even when a guard refuses the menu, so the widget does not handle it
    // in its own way.
    return watched == tree || watched == list;
  }
  // Every other event reaches the widget unchanged.
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (watched == tree) return treeKey(key);
  if (watched == list) return listKey(key);
  return false;
}

bool ResultCommands::treeKey(const QKeyEvent& key) {
  auto* tree = m_view.tree();
  if (isMenuKey(key)) {
    showTreeMenu(currentItemPoint(*tree));
    return true;
  }
  // Enter flips the current folder between expanded and folded; with no current item it falls
  // through to the tree.
  if (isEnter(key) && tree->currentItem() != nullptr) {
    tree->currentItem()->setExpanded(!tree->currentItem()->isExpanded());
    return true;
  }
  return false;  // arrows, Home, End and Space (the tick) are the tree's own
}

bool ResultCommands::listKey(const QKeyEvent& key) {
  auto* list = m_frame.infoList();
  // Until a result is shown, the list keeps all its own keys.
  if (!resultShown()) return false;
  if (isMenuKey(key)) {
    showListMenu(currentItemPoint(*list));
    return true;
  }
  // Enter is consumed even when openRow refuses, for example with no current item.
  if (isEnter(key)) {
    openRow(list->currentItem());
    return true;
  }
  // Plain Space toggles only the current row and leaves the rest of an extended selection as it
  // is; Space with a modifier goes to the list.
  if (key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier && list->currentItem() != nullptr) {
    list->currentItem()->setSelected(!list->currentItem()->isSelected());
    return true;
  }
  return false;
}

ResultCommands::~ResultCommands() { shutdown(); }

void ResultCommands::shutdown() {
  m_save.shutdown();
  m_open.shutdown();
}

bool ResultCommands::busy() const { return m_save.running() || m_open.running(); }

// A scan that found nothing shows no menus and takes no list keys.
bool ResultCommands::resultShown() const {
  return m_frame.phase() == Phase::Results && m_frame.activity().resultCount != 0;
}

void ResultCommands::showTreeMenu(const QPoint& position) {
  // The tree menu is also withheld while a scan runs.
  if (!resultShown() || m_frame.activity().scanRunning) return;
  m_treeMenu->popup(m_view.tree()->viewport()->mapToGlobal(position));
}

void ResultCommands::showListMenu(const QPoint& position) {
  // A current item that is not a content row, for example in an empty list, gives no menu.
  if (!resultShown() || m_browser.rowOf(m_frame.infoList()->currentItem()) == nullptr) return;
  m_listMenu->popup(m_frame.infoList()->viewport()->mapToGlobal(position));
}

// ---- save ---------------------------------------------------------------------

void ResultCommands::saveChecked() {
  if (busy()) return;
  // Only the first top-level item is inspected. With no box or unchecked, the user is told there
  // is nothing to save; otherwise checkedFolders builds the request.
  const auto* root = m_view.tree()->topLevelItem(0);
  if (root == nullptr || !hasCheckBox(root) || m_view.tree()->checkState(root) == Qt::Unchecked) {
    controls::MessageService::information(&m_frame, texts::kNothingCheckedToSave);
    return;
  }
  (void)m_save.start(m_result(), checkedFolders(m_view));
}

void ResultCommands::saveSelectedRows() {
  // Refused when the frame disallows saving or a command runs.
  if (!m_frame.saveAllowed() || busy()) return;
  std::vector<std::size_t> indices;
  for (const auto* item : m_frame.infoList()->selectedItems()) {
    // contentRowIndex is dereferenced only for items rowOf accepted as rows.
    if (m_browser.rowOf(item) != nullptr) indices.push_back(*contentRowIndex(item));
  }
  if (indices.empty()) return;
  std::sort(indices.begin(), indices.end());  // in the listing's order, not the order of the clicks
  results::SaveRequest request;
  // The rows are saved as content of the folder the list currently shows.
  request.rowsFolder = m_browser.listedNode();
  for (const std::size_t index : indices) request.rows.push_back(m_browser.rows()[index]);
  (void)m_save.start(m_result(), std::move(request));
}

void ResultCommands::saveAllRows() {
  // Selecting everything changes the visible selection, then the selected-rows path does the rest.
  m_frame.infoList()->selectAll();
  saveSelectedRows();
}

// ---- open -----------------------------------------------------------------------

void ResultCommands::openRow(QTreeWidgetItem* item) {
  const auto& activity = m_frame.activity();
  // Open is refused while a scan, a listing, a save or another open runs.
  if (!resultShown() || activity.scanRunning || activity.listingRunning || busy()) return;
  const auto* row = m_browser.rowOf(item);
  if (row == nullptr) return;
  // A folder row is not handed to the open command; its tree item becomes current instead. If the
  // folder has no tree item, nothing happens.
  if (row->folder) {
    // The folder's tree item is selected, which lists it.
    if (auto* folder = m_view.itemOf(row->node)) {
      // Scrolling first brings the item into view before it becomes current.
      m_view.tree()->scrollToItem(folder);
      m_view.tree()->setCurrentItem(folder);
    }
    return;
  }
  (void)m_open.start(m_result(), *row);
}

}  // namespace dravel::app
