/*
 * Decodes pictures with QImageReader within a pixel bound and an allocation limit, at thumbnail
 * scale when asked. When the whole input does not decode, it tries the first JPEG starts inside
 * it. thumbPlacement gives the scale and offset that both decoding and thumbnailOf use.
 * thumbnailOf paints a decoded picture centred on a white 100 × 100 image; anything that did not
 * decode gets the fallback picture, which is drawn once.
 */
#include "PictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace dravel::controls {
namespace {

// Where a camera raw file (or a damaged JPEG) keeps a JPEG of its own: the
// first few starts of one are tried, within the first bytes only.
constexpr qsizetype kPreviewSearchBytes = qsizetype{64} << 20;
// At most this many JPEG starts are tried before giving up.
constexpr int kPreviewCandidates = 8;

QImage drawFallback() {
  QImage image(kThumbSize, kThumbSize, QImage::Format_RGB888);
  image.fill(QColor(0xF2, 0xF2, 0xF2));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 2));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(18, 24, 64, 52));
  // A hill and a sun, crossed out: a picture that could not be read.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xC8, 0xC8, 0xC8));
  QPainterPath hill;
  hill.moveTo(22, 72);
  hill.lineTo(44, 48);
  hill.lineTo(58, 62);
  hill.lineTo(66, 54);
  hill.lineTo(78, 72);
  hill.closeSubpath();
  painter.drawPath(hill);
  painter.drawEllipse(QPointF(66, 36), 5, 5);
  painter.setPen(QPen(QColor(0xB0, 0x40, 0x40), 3));
  painter.drawLine(QPointF(26, 30), QPointF(74, 70));
  return image;
}

}  // namespace

// Example: 400 × 200 gives factors 0.25 and 0.5, so 0.25 is used: 100 × 50 at y = 25. A 1 × 1000
// sliver gives width 0.1 → 1, x = 49.
std::optional<ThumbPlacement> thumbPlacement(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const float byWidth = static_cast<float>(kThumbSize) / static_cast<float>(width);
  const float byHeight = static_cast<float>(kThumbSize) / static_cast<float>(height);
  const float factor = std::min(byWidth, byHeight);
  const float scaledWidth = static_cast<float>(width) * factor;
  const float scaledHeight = static_cast<float>(height) * factor;
  ThumbPlacement placement;
  // A sliver (1 × 1000) keeps one pixel rather than vanishing.
  placement.width = std::max(1, static_cast<int>(scaledWidth));
  placement.height = std::max(1, static_cast<int>(scaledHeight));
  // Equal factors, as for a square, take the x branch with an offset of 0.
  if (byWidth < byHeight)
    placement.y = static_cast<int>((static_cast<float>(kThumbSize) - scaledHeight) * 0.5F);
  else
    placement.x = static_cast<int>((static_cast<float>(kThumbSize) - scaledWidth) * 0.5F);
  return placement;
}

// The state is reset first, so any early return leaves decoded() false and picture() giving the
// fallback.
bool CPicDataReader::decode(QIODevice& device) {
  m_decoded = false;
  m_sourceSize = {};
  QImageReader reader(&device);
  reader.setAllocationLimit(kDecodeAllocationLimitMiB);
  // Orientation is not applied, so the picture keeps the width and height the header claimed.
  reader.setAutoTransform(false);
  const QSize claimed = reader.size();
  // Example: a header claiming 20000 × 10000 (200 million pixels) is refused without decoding.
  // When the header gives a size, the decoder is asked to scale while it decodes.
  if (claimed.isValid()) {
    // Refused before a byte of it is decoded.
    if (claimed.isEmpty() || qint64{claimed.width()} * claimed.height() > kMaxPicturePixels) return false;
    if (const auto placement = thumbPlacement(claimed.width(), claimed.height()); placement && m_thumbnailSize)
      reader.setScaledSize(QSize(placement->width, placement->height));
  }
  QImage image = reader.read();
  if (image.isNull()) return false;
  const QSize size = claimed.isValid() ? claimed : image.size();
  // Without a header size, the bound is checked on the decoded image instead.
  if (qint64{size.width()} * size.height() > kMaxPicturePixels) return false;
  if (!claimed.isValid() && m_thumbnailSize) {
    // The decoder could not scale up front, so the full image is scaled down after decoding.
    if (const auto placement = thumbPlacement(size.width(), size.height()))
      image = image.scaled(placement->width, placement->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  m_picture = std::move(image);
  m_sourceSize = size;
  m_decoded = true;
  return true;
}

bool CPicDataReader::decodeEmbeddedPreview(const QByteArray& bytes) {
  // The search begins at offset 1, because a start at offset 0 is the whole input, which the
  // caller has already tried.
  static const QByteArray start("\xFF\xD8\xFF", 3);
  const qsizetype end = std::min(bytes.size(), kPreviewSearchBytes);
  qsizetype at = 0;
  for (int tried = 0; tried < kPreviewCandidates; ++tried) {
    at = bytes.indexOf(start, at + 1);
    // Stops at the first miss, or at a start past the first kPreviewSearchBytes.
    if (at < 0 || at >= end) return false;
    // A view without copying; it reaches to the end of `bytes`, so the decoder may read past
    // `end`.
    QByteArray rest = QByteArray::fromRawData(bytes.constData() + at, bytes.size() - at);
    QBuffer buffer(&rest);
    if (buffer.open(QIODevice::ReadOnly) && decode(buffer)) return true;
  }
  return false;
}

bool CPicDataReader::loadFromBytes(const QByteArray& bytes) {
  // A view without copying: `bytes` outlives the buffer within this call.
  QByteArray view = QByteArray::fromRawData(bytes.constData(), bytes.size());
  QBuffer buffer(&view);
  if (buffer.open(QIODevice::ReadOnly) && decode(buffer)) return true;
  return decodeEmbeddedPreview(bytes);
}

bool CPicDataReader::setSourceFilePath(const QString& path) {
  m_path = path;
  QFile file(path);
  // Any earlier picture is left in m_picture, but picture() gives the fallback.
  if (!file.open(QIODevice::ReadOnly)) return m_decoded = false;
  if (decode(file)) return true;
  // Only what the preview search looks at is read into memory.
  file.seek(0);
  return decodeEmbeddedPreview(file.read(kPreviewSearchBytes));
}

QImage CPicDataReader::picture() const { return m_decoded ? m_picture : fallbackPicture(); }

QImage CPicDataReader::fallbackPicture() {
  // Drawn once, on first call.
  static const QImage fallback = drawFallback();
  return fallback;
}

// The placement comes from the header's size, not the stored picture, which may already be scaled;
// drawImage scales it into that rectangle. The picture's resolution is copied to the thumbnail.
QImage thumbnailOf(const CPicDataReader& reader) {
  if (!reader.decoded()) return CPicDataReader::fallbackPicture();
  const auto placement = thumbPlacement(reader.sourceSize().width(), reader.sourceSize().height());
  if (!placement) return CPicDataReader::fallbackPicture();
  const QImage picture = reader.picture();
  QImage thumb(kThumbSize, kThumbSize, QImage::Format_RGB888);
  thumb.setDotsPerMeterX(picture.dotsPerMeterX());
  thumb.setDotsPerMeterY(picture.dotsPerMeterY());
  thumb.fill(Qt::white);
  QPainter painter(&thumb);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(placement->x, placement->y, placement->width, placement->height), picture);
  return thumb;
}

}  // namespace dravel::controls
