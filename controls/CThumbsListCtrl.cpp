/*
 * Shows thumbnails in a fixed, wrapping icon grid. Each item keeps its file path and a fallback
 * flag as item data. A scroll to the bottom is posted when the counter of added thumbnails reaches
 * kScrollEvery, and when a thumbnail starts a new row.
 */
#include "CThumbsListCtrl.h"

#include <QPixmap>
#include <algorithm>

#include "PictureReader.h"

namespace dravel::controls {

// Uniform item sizes let the view lay out items without measuring each one.
CThumbsListCtrl::CThumbsListCtrl(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("thumbsList"));
  setViewMode(QListView::IconMode);
  setIconSize(QSize(kThumbSize, kThumbSize));
  setGridSize(QSize(kGrid, kGrid));
  setMovement(QListView::Static);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QListWidgetItem* CThumbsListCtrl::addThumbnail(const QImage& thumbnail, const QString& name, const QString& path,
                                               bool fallback) {
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), name, this);
  item->setData(Qt::UserRole, path);
  item->setData(kFallbackRole, fallback);
  item->setToolTip(path.isEmpty() ? name : path);
  bool scroll = false;
  // The fourth, eighth, twelfth… thumbnail since the last clear triggers the scroll.
  if (++m_sinceScroll == kScrollEvery) {
    m_sinceScroll = 0;
    scroll = true;
  }
  // A thumbnail that opens a row below the first is brought into view too.
  const int index = count() - 1;
  // Example: a 560-pixel viewport holds 4 per row, so indices 4, 8, 12… each open a row and
  // scroll.
  const int perRow = std::max(1, viewport()->width() / kGrid);
  if (index >= perRow && index % perRow == 0) scroll = true;
  // Posted: the view lays the new items out first.
  if (scroll) QMetaObject::invokeMethod(this, &QAbstractItemView::scrollToBottom, Qt::QueuedConnection);
  return item;
}

// The counter restarts so that the next scroll comes kScrollEvery thumbnails after the clear.
void CThumbsListCtrl::clearThumbnails() {
  clear();
  m_sinceScroll = 0;
}

QString CThumbsListCtrl::pathOf(const QListWidgetItem* item) {
  return item == nullptr ? QString() : item->data(Qt::UserRole).toString();
}

}  // namespace dravel::controls
