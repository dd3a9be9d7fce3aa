/*
 * Drives the content list's filter combo, header-click sorting and column widths, and counts
 * deleted and live items for the combo's three labels. Items arrive through added(), which counts
 * them and applies the filter; listingEnded() then sorts and sizes the columns once. reset()
 * starts afresh, while cleared() only zeroes the counts, so the sort column, the order and the
 * filter carry over to the next folder. A header click is only reported through headerClicked;
 * sorting happens when sortBy is called.
 */
#include "ContentListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <algorithm>

#include "controls/CHideColumn.h"

namespace dravel::app {
namespace {

// Only these first columns are sized; the debug columns after them keep their widths.
constexpr int kVisibleColumns = 5;  // Name, Type, Size, Date, Time
// Below this the names would be unreadable; the list scrolls sideways instead.
constexpr int kMinimumNameWidth = 140;

bool passes(RowFilter filter, const ContentListItem& item) {
  switch (filter) {
    case RowFilter::All: return true;
    case RowFilter::DeletedOnly: return item.deleted();
    case RowFilter::LiveOnly: return !item.deleted();
  }
  // Reached only for a value outside the enum, for example one produced by a cast; such rows are
  // shown.
  return true;
}

}  // namespace

ContentListView::ContentListView(controls::CHideColumn& list, QHBoxLayout* bar) : m_list(list) {
  m_filterBox = new QComboBox;
  m_filterBox->setObjectName(QStringLiteral("rowFilter"));
  m_filterBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Three empty items whose indexes 0 to 2 match RowFilter's order. showFilterCounts writes their
  // texts.
  m_filterBox->addItems({QString(), QString(), QString()});
  showFilterCounts();
  if (bar != nullptr) {
    auto* label = new QLabel(QStringLiteral("Show:"));
    label->setBuddy(m_filterBox);
    bar->addWidget(label);
    bar->addWidget(m_filterBox);
    bar->addStretch(1);
  }
  // Clamping keeps the index within the three filters before it is cast to RowFilter.
  connect(m_filterBox, &QComboBox::activated, this,
          [this](int index) { setFilter(static_cast<RowFilter>(std::clamp(index, 0, 2))); });
  m_list.header()->setSectionsClickable(true);
  connect(m_list.header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A section index outside the list's columns is not reported.
    if (column >= 0 && column < m_list.columnCount()) emit headerClicked(column);
  });
}

void ContentListView::reset() {
  m_sortColumn.reset();
  m_order = Qt::AscendingOrder;
  m_list.header()->setSortIndicatorShown(false);
  setFilter(RowFilter::All);
  cleared();
}

void ContentListView::cleared() {
  m_deleted = 0;
  m_live = 0;
  showFilterCounts();
}

void ContentListView::added(const QList<ContentListItem*>& items) {
  for (auto* item : items) {
    // Each item raises exactly one of the two counters, chosen by its deleted flag.
    ++(item->deleted() ? m_deleted : m_live);
    show(item);
  }
  showFilterCounts();
}

void ContentListView::listingEnded() {
  applySort();
  sizeColumns();
}

void ContentListView::sortBy(int column) {
  // A first click on column 2 sorts it ascending, a second click on column 2 flips it to
  // descending, and a click on column 3 starts again ascending.
  if (m_sortColumn == column) {
    m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  } else {
    m_sortColumn = column;
    m_order = Qt::AscendingOrder;
  }
  applySort();
}

void ContentListView::applySort() {
  auto* header = m_list.header();
  // A remembered column beyond the current column count is not applied; the indicator is hidden,
  // but the choice stays stored for a later listing.
  if (!m_sortColumn || *m_sortColumn >= m_list.columnCount()) {
    header->setSortIndicatorShown(false);
    return;
  }
  header->setSortIndicatorShown(true);
  // Sorting keeps the current row and the selection with their items.
  m_list.sortItems(*m_sortColumn, m_order);
  // Keeps the current row in view after the rows have moved.
  if (auto* current = m_list.currentItem()) m_list.scrollToItem(current);
}

void ContentListView::setFilter(RowFilter filter) {
  m_filter = filter;
  // Brings the combo in line when the filter is set from code; the guard skips the call when the
  // combo already shows it.
  if (m_filterBox->currentIndex() != static_cast<int>(filter)) m_filterBox->setCurrentIndex(static_cast<int>(filter));
  for (int i = 0; i < m_list.topLevelItemCount(); ++i) {
    // Items that are not ContentListItem are left as they are.
    if (auto* item = dynamic_cast<ContentListItem*>(m_list.topLevelItem(i))) show(item);
  }
}

// A row the filter hides is also taken out of the selection, so that Save
// never writes what the user cannot see.
void ContentListView::show(ContentListItem* item) const {
  const bool visible = passes(m_filter, *item);
  item->setHidden(!visible);
  if (!visible) item->setSelected(false);
}

void ContentListView::showFilterCounts() {
  m_filterBox->setItemText(0, QStringLiteral("All items (%1)").arg(m_deleted + m_live));
  m_filterBox->setItemText(1, QStringLiteral("Deleted items only (%1)").arg(m_deleted));
  m_filterBox->setItemText(2, QStringLiteral("Live items only (%1)").arg(m_live));
}

void ContentListView::sizeColumns() {
  // A list with three columns sizes only those three; an empty list returns at once.
  const int columns = std::min(kVisibleColumns, m_list.columnCount());
  if (columns == 0) return;
  // The last column stretches over what is left: measured unstretched.
  auto* header = m_list.header();
  // Stretching is turned off while measuring, so the last measured column gets its content width
  // rather than the stretched one. It is restored afterwards.
  const bool stretch = header->stretchLastSection();
  header->setStretchLastSection(false);
  int used = 0;
  // Column 0 is skipped here because it takes the width that is left over.
  for (int column = 1; column < columns; ++column) {
    if (m_list.isColumnHidden(column)) continue;
    m_list.resizeColumnToContents(column);
    used += m_list.columnWidth(column);
  }
  // A viewport of 800 px with the other columns using 420 leaves 380 for Name. If they used 700,
  // Name still gets 140 and the list scrolls sideways.
  const int spare = m_list.viewport()->width() - used;
  m_list.setColumnWidth(0, std::max(kMinimumNameWidth, spare));
  header->setStretchLastSection(stretch);
}

}  // namespace dravel::app
