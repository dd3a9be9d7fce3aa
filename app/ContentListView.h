#pragma once
// What the content list does for the person reading it, beside the rows
// themselves: the filter above it (all items, deleted ones, live ones),
// sorting by a click on a column header (again: the other way), and columns
// sized to what a listing brought. The list's own order is the listing's
// until the user sorts; a chosen sort holds for the next folders too.

#include <QObject>
#include <cstdint>
#include <optional>

#include "ContentListRows.h"

class QComboBox;
class QHBoxLayout;

namespace dravel::controls {
class CHideColumn;
}

namespace dravel::app {

enum class RowFilter { All, DeletedOnly, LiveOnly };

class ContentListView : public QObject {
  Q_OBJECT
 public:
  // The filter goes into `bar`, above the list.
  ContentListView(controls::CHideColumn& list, QHBoxLayout* bar);

  // A new result: the listing's order, every row shown, no counts.
  void reset();
  // The list was emptied for another folder (the sort and the filter stay).
  void cleared();
  // Rows a listing brought; each is shown or hidden by the filter.
  void added(const QList<ContentListItem*>& items);
  // The listing is complete: sorted as the user chose, columns sized.
  void listingEnded();

  // A header click: by `column`, ascending; the same column again reverses.
  void sortBy(int column);
  [[nodiscard]] std::optional<int> sortColumn() const { return m_sortColumn; }
  [[nodiscard]] Qt::SortOrder sortOrder() const { return m_order; }

  void setFilter(RowFilter filter);
  [[nodiscard]] RowFilter filter() const { return m_filter; }
  [[nodiscard]] QComboBox* filterBox() const { return m_filterBox; }

  // Type, Size, Date and Time to their contents, Name the rest of the width.
  void sizeColumns();

 signals:
  // The user clicked a header of a visible content column.
  void headerClicked(int column);

 private:
  void applySort();
  void show(ContentListItem* item) const;
  void showFilterCounts();

  controls::CHideColumn& m_list;
  QComboBox* m_filterBox = nullptr;
  RowFilter m_filter = RowFilter::All;
  std::optional<int> m_sortColumn;
  Qt::SortOrder m_order = Qt::AscendingOrder;
  std::uint64_t m_deleted = 0;
  std::uint64_t m_live = 0;
};

}  // namespace dravel::app
