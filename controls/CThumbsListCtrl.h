#pragma once
// The thumbnail list of the Photo Search: one 100 × 100 picture per found
// picture with its file name under it, in rows on a 135-pixel grid, newest
// last. The list is kept short (the window empties it every kLimit
// thumbnails) and scrolls to the bottom every fourth thumbnail and when a
// thumbnail opens a new row, so that a fast scan neither slows it down nor
// makes it jump at every picture, and the newest row is always in view.
// Thumbnails are made elsewhere (PictureReader, on a worker): adding one
// here costs no decoding.

#include <QListWidget>

namespace dravel::controls {

class CThumbsListCtrl : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int kLimit = 2000;
  static constexpr int kGrid = 135;     // pixels from one thumbnail to the next
  static constexpr int kScrollEvery = 4;
  // An item's data: true when it shows the fallback picture.
  static constexpr int kFallbackRole = Qt::UserRole + 1;

  explicit CThumbsListCtrl(QWidget* parent = nullptr);

  // Appends `thumbnail` (100 × 100) named `name`; `path` is the file it
  // shows, kept with the item (empty when unknown).
  QListWidgetItem* addThumbnail(const QImage& thumbnail, const QString& name, const QString& path = {},
                                bool fallback = false);
  // Removes every thumbnail.
  void clearThumbnails();
  // The file a thumbnail shows.
  [[nodiscard]] static QString pathOf(const QListWidgetItem* item);

 private:
  int m_sinceScroll = 0;  // thumbnails added since the last scroll to the bottom, 0..3
};

}  // namespace dravel::controls
