/*
 * Paints a red badge with a white cross into the lower right corner of an icon's pixmaps, and
 * caches the result per source icon. markedDeleted renders each listed size the icon can supply.
 * markDeleted colours and tips every requested column of an item, then swaps in the marked icon on
 * column 0.
 */
#include "DeletedMarks.h"

#include <QHash>
#include <QPainter>
#include <QTreeWidgetItem>

namespace dravel::app {
namespace {

// Sizes tried for the marked icon; a size the icon cannot supply is left out.
constexpr int kSizes[] = {16, 22, 24, 32, 48};

QPixmap withCross(const QPixmap& pixmap) {
  QPixmap marked = pixmap;
  QPainter painter(&marked);
  painter.setRenderHint(QPainter::Antialiasing);
  // Measured in device-independent units, so a 32 px pixmap at ratio 2 counts as 16. A side of 48
  // gives a 24-unit badge with a 4-unit pen, while a side of 12 still gets the minimum badge of 7.
  const qreal side = marked.width() / marked.devicePixelRatio();
  const qreal badge = std::max<qreal>(7.0, side * 0.5);
  const QRectF box(side - badge, side - badge, badge, badge);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xC6, 0x28, 0x28));
  painter.drawEllipse(box);
  QPen pen(Qt::white);
  pen.setWidthF(std::max<qreal>(1.2, badge / 6.0));
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const qreal inset = badge * 0.3;
  const QRectF cross = box.adjusted(inset, inset, -inset, -inset);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
  return marked;
}

}  // namespace

QColor deletedTextColour() { return {0xB0, 0x3A, 0x2E}; }

QIcon markedDeleted(const QIcon& icon) {
  // A listing marks thousands of rows with the same few icons.
  static QHash<qint64, QIcon> cache;
  // Keyed by cacheKey, which copies of the same icon share, so each distinct source is marked
  // once.
  if (const auto it = cache.constFind(icon.cacheKey()); it != cache.constEnd()) return *it;
  QIcon marked;
  for (const int size : kSizes) {
    const QPixmap pixmap = icon.pixmap(size, size);
    // Null pixmaps are skipped, so an icon with no image yields an empty marked icon.
    if (!pixmap.isNull()) marked.addPixmap(withCross(pixmap));
  }
  cache.insert(icon.cacheKey(), marked);
  return marked;
}

void markDeleted(QTreeWidgetItem& item, bool folder, int columns) {
  const QString tip = folder ? kDeletedFolderTip : kDeletedFileTip;
  for (int column = 0; column < columns; ++column) {
    item.setForeground(column, deletedTextColour());
    item.setToolTip(column, tip);
  }
  // Reads the item's current icon, so the normal icon must already be set before this call.
  item.setIcon(0, markedDeleted(item.icon(0)));
}

}  // namespace dravel::app
