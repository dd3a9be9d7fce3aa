#pragma once
// The rows of the content list beside the result tree: the cells of a
// folder or file row in the columns "Name", "Type", "Size", "Date", "Time"
// and the four hidden debug columns (and the Deep Search's "FILE_SYS"), the
// row's icon, its deleted mark, and the keys it sorts by.

#include <QIcon>
#include <QStringList>
#include <QTreeWidgetItem>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "results/ContentRow.h"

namespace dravel::controls {
class CHideColumn;
}

namespace dravel::app {

[[nodiscard]] QStringList contentCells(const results::ContentRow& row);

// The folder icon for a folder; for a file the desktop theme's icon of its
// type, found by the name's extension, else a generic file icon.
[[nodiscard]] QIcon contentIcon(const results::ContentRow& row);

// One row of the content list. It sorts by the row's values, not by the
// cells' text: names and types as text (ignoring case, runs of digits by
// their value), sizes as numbers, dates and times as points in time; folders
// stay above files in either direction, and equal keys keep the listing's
// order.
class ContentListItem final : public QTreeWidgetItem {
 public:
  ContentListItem(const results::ContentRow& row, std::size_t index);

  [[nodiscard]] std::size_t index() const { return m_index; }
  [[nodiscard]] bool folder() const { return m_folder; }
  [[nodiscard]] bool deleted() const { return m_deleted; }

  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  [[nodiscard]] int compareIn(int column, const ContentListItem& other) const;

  std::size_t m_index;
  bool m_folder;
  bool m_deleted;
  std::uint64_t m_size;
  std::int64_t m_when;        // seconds of the calendar fields, comparable among rows
  std::int64_t m_timeOfDay;   // seconds since midnight
  std::uint64_t m_debugSelf;
  std::optional<std::uint64_t> m_debugParent;
  std::optional<std::uint64_t> m_debugTreeItem;
};

// Each item keeps the index of its row in the listing (`firstIndex` for the
// first of these), so that Save and Open find the row whatever the order
// the list shows. Returns the new items, in the rows' order.
QList<ContentListItem*> appendContentRows(controls::CHideColumn& list, const std::vector<results::ContentRow>& rows,
                                          std::size_t firstIndex = 0);
// The listing index an item was given; nullopt for an item that is no content row.
[[nodiscard]] std::optional<std::size_t> contentRowIndex(const QTreeWidgetItem* item);

}  // namespace dravel::app
