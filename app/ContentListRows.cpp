#include "ContentListRows.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

#include "DeletedMarks.h"
#include "controls/CHideColumn.h"

namespace dravel::app {
namespace {

enum Column { kName, kType, kSize, kDate, kTime, kDebugSelf, kDebugParent, kDebugTreeItem, kShortName, kFileSystem };
constexpr int kVisibleColumns = 5;

QString optionalNumber(const std::optional<std::uint64_t>& value) {
  return value ? QString::number(*value) : QString();
}

QIcon iconForExtension(const QString& extension) {
  // Looked up once per extension: a listing may hold thousands of files.
  static QHash<QString, QIcon> cache;
  if (const auto it = cache.constFind(extension); it != cache.constEnd()) return *it;
  const QIcon generic = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  QIcon icon = generic;
  if (!extension.isEmpty()) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
      icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
  }
  cache.insert(extension, icon);
  return icon;
}

// The calendar fields as one number that orders like the dates do; fields
// out of range (a FAT month 0) still give a number, so sorting never fails.
std::int64_t calendarKey(const results::Timestamp& t) {
  const std::int64_t day = (static_cast<std::int64_t>(t.year) * 13 + t.month) * 32 + t.day;
  return day * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Names as people read them: case ignored, and a run of digits by its value
// ("file2" before "file10"), the same on every machine (a collator's
// numeric mode depends on how Qt was built).
int naturalCompare(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitsA = a[i].isDigit();
    const bool digitsB = b[j].isDigit();
    qsizetype endA = i;
    qsizetype endB = j;
    while (endA < a.size() && a[endA].isDigit() == digitsA) ++endA;
    while (endB < b.size() && b[endB].isDigit() == digitsB) ++endB;
    QStringView runA = QStringView(a).mid(i, endA - i);
    QStringView runB = QStringView(b).mid(j, endB - j);
    int order = 0;
    if (digitsA && digitsB) {
      while (runA.size() > 1 && runA.front() == u'0') runA = runA.mid(1);
      while (runB.size() > 1 && runB.front() == u'0') runB = runB.mid(1);
      order = runA.size() != runB.size() ? (runA.size() < runB.size() ? -1 : 1) : runA.compare(runB);
    } else {
      order = runA.compare(runB, Qt::CaseInsensitive);
    }
    if (order != 0) return order < 0 ? -1 : 1;
    i = endA;
    j = endB;
  }
  return (i < a.size()) - (j < b.size());
}

template <typename T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The Deep Search's "FILE_SYS" column: which found FAT file system a file
// belongs to (a list without the column keeps the cell unseen).
QString fileSystemCell(const results::ContentRow& row) {
  if (row.folder || !std::holds_alternative<results::FatFileLocator>(row.locator)) return {};
  return QString::number(results::rowVolume(row));
}

}  // namespace

QStringList contentCells(const results::ContentRow& row) {
  return {QString::fromStdString(row.name),
          QString::fromStdString(row.type),
          QString::number(row.size),
          QString::fromStdString(results::rowDateText(row)),
          QString::fromStdString(results::rowTimeText(row)),
          QString::number(results::debugSelf(row)),
          optionalNumber(results::debugParent(row)),
          optionalNumber(results::debugTreeItem(row)),
          QString::fromStdString(row.shortName),
          fileSystemCell(row)};
}

QIcon contentIcon(const results::ContentRow& row) {
  if (row.folder) return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  return iconForExtension(QFileInfo(QString::fromStdString(row.name)).suffix().toLower());
}

ContentListItem::ContentListItem(const results::ContentRow& row, std::size_t index)
    : QTreeWidgetItem(contentCells(row)), m_index(index), m_folder(row.folder), m_deleted(row.deleted),
      m_size(row.size), m_debugSelf(results::debugSelf(row)), m_debugParent(results::debugParent(row)),
      m_debugTreeItem(results::debugTreeItem(row)) {
  // The orphan folder shows today's date: it sorts as today too.
  const results::Timestamp when = row.orphanFolder ? results::todayLocal() : row.when;
  m_when = calendarKey(when);
  m_timeOfDay = when.hour * 3600 + when.minute * 60 + when.second;
  setIcon(kName, contentIcon(row));
  if (row.deleted) markDeleted(*this, row.folder, kVisibleColumns);
  if (row.orphanFolder) setToolTip(kName, kOrphanFolderTip);
}

int ContentListItem::compareIn(int column, const ContentListItem& other) const {
  switch (column) {
    case kName:
    case kType:
    case kShortName:
    case kFileSystem: return naturalCompare(text(column), other.text(column));
    case kSize: return threeWay(m_size, other.m_size);
    case kDate: return threeWay(m_when, other.m_when);
    case kTime: {
      const int byTime = threeWay(m_timeOfDay, other.m_timeOfDay);
      return byTime != 0 ? byTime : threeWay(m_when, other.m_when);
    }
    case kDebugSelf: return threeWay(m_debugSelf, other.m_debugSelf);
    case kDebugParent: return threeWay(m_debugParent, other.m_debugParent);
    case kDebugTreeItem: return threeWay(m_debugTreeItem, other.m_debugTreeItem);
    default: return 0;
  }
}

bool ContentListItem::operator<(const QTreeWidgetItem& other) const {
  const auto* row = dynamic_cast<const ContentListItem*>(&other);
  if (row == nullptr) return QTreeWidgetItem::operator<(other);
  const auto* tree = treeWidget();
  const bool ascending = tree == nullptr || tree->header()->sortIndicatorOrder() == Qt::AscendingOrder;
  // A descending sort asks "other < this": folders must still come out first.
  if (m_folder != row->m_folder) return ascending ? m_folder : row->m_folder;
  const int order = compareIn(tree != nullptr ? tree->sortColumn() : kName, *row);
  if (order != 0) return order < 0;
  // Equal keys keep the listing's order whichever the direction.
  return ascending ? m_index < row->m_index : m_index > row->m_index;
}

QList<ContentListItem*> appendContentRows(controls::CHideColumn& list, const std::vector<results::ContentRow>& rows,
                                          std::size_t firstIndex) {
  QList<ContentListItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  std::size_t index = firstIndex;
  for (const auto& row : rows) items.append(new ContentListItem(row, index++));
  list.addTopLevelItems(QList<QTreeWidgetItem*>(items.begin(), items.end()));
  return items;
}

std::optional<std::size_t> contentRowIndex(const QTreeWidgetItem* item) {
  const auto* row = dynamic_cast<const ContentListItem*>(item);
  if (row == nullptr) return std::nullopt;
  return row->index();
}

}  // namespace dravel::app
