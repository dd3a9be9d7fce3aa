/*
 * Turns each results::ContentRow into the cells and icon of a content-list item, and tags every
 * item with its row's position in the listing under a private data role. appendContentRows builds
 * all the items first and adds them in one call. contentRowIndex reads the tag back, so code
 * holding a selected item reaches the original row even after the list is sorted or filtered.
 */
#include "ContentListRows.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>
#include <QTreeWidgetItem>

#include "controls/CHideColumn.h"

namespace dravel::app {
namespace {

// Stored on column 0 only, so contentRowIndex must read the same column and role.
constexpr int kRowIndexRole = Qt::UserRole + 1;

QString optionalNumber(const std::optional<std::uint64_t>& value) {
  // An absent value gives an empty cell rather than "0", so a missing debug link is not mistaken
  // for index 0.
  return value ? QString::number(*value) : QString();
}

QIcon iconForExtension(const QString& extension) {
  // Looked up once per extension: a listing may hold thousands of files.
  static QHash<QString, QIcon> cache;
  if (const auto it = cache.constFind(extension); it != cache.constEnd()) return *it;
  const QIcon generic = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  QIcon icon = generic;
  // An empty extension, from a name without a dot, keeps the generic icon and skips the MIME
  // lookup.
  if (!extension.isEmpty()) {
    // A dummy name lets the database match by extension alone, without touching a real file: "pdf"
    // becomes "x.pdf".
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    // The default type (application/octet-stream) means no match. Otherwise the theme's specific
    // icon is tried first, then its generic icon, then the style's file icon.
    if (type.isValid() && !type.isDefault())
      icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
  }
  // Misses are cached as well, so an unknown extension is also resolved only once.
  cache.insert(extension, icon);
  return icon;
}

// The Deep Search's "FILE_SYS" column: which found FAT file system a file
// belongs to (a list without the column keeps the cell unseen).
QString fileSystemCell(const results::ContentRow& row) {
  // Folders, and rows whose locator is not a FAT one, get an empty cell.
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
  // The suffix after the last dot is lowered, so "PHOTO.JPG" and "photo.jpg" share the cache entry
  // "jpg".
  return iconForExtension(QFileInfo(QString::fromStdString(row.name)).suffix().toLower());
}

void appendContentRows(controls::CHideColumn& list, const std::vector<results::ContentRow>& rows,
                       std::size_t firstIndex) {
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  std::size_t index = firstIndex;
  for (const auto& row : rows) {
    auto* item = new QTreeWidgetItem(contentCells(row));
    item->setIcon(0, contentIcon(row));
    // Rows are numbered in order from firstIndex: with firstIndex 100, three rows are tagged 100,
    // 101 and 102.
    item->setData(0, kRowIndexRole, QVariant::fromValue<qulonglong>(index++));
    items.append(item);
  }
  // All items go into the list in one insertion, after every one of them is built.
  list.addTopLevelItems(items);
}

}  // namespace dravel::app

namespace dravel::app {

std::optional<std::size_t> contentRowIndex(const QTreeWidgetItem* item) {
  if (item == nullptr) return std::nullopt;
  const QVariant index = item->data(0, kRowIndexRole);
  // An item created without this role yields nullopt.
  if (!index.isValid()) return std::nullopt;
  return static_cast<std::size_t>(index.toULongLong());
}

}  // namespace dravel::app
