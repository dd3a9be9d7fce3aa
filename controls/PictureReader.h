#pragma once
// Pictures for the thumbnail list: decoded from carved bytes (or from the
// file they were written to) with QImage, within bounds, and a fallback
// picture for whatever is no picture. Carved bytes come from a damaged or
// hostile medium, so a picture is never decoded beyond kMaxPicturePixels
// and a header that claims more is refused before anything is allocated.
// Plain QImage work: safe on any thread.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

class QIODevice;

namespace dravel::controls {

inline constexpr int kThumbSize = 100;  // pixels, square
inline constexpr qint64 kMaxPicturePixels = 100'000'000;
// What a decoder may allocate for one picture: 100 megapixels of 4 bytes,
// in QImageReader's unit (MiB).
inline constexpr int kDecodeAllocationLimitMiB = 400;

// Where a picture of width × height is drawn in a thumbnail: scaled by the
// smaller of 100 / width and 100 / height (single precision, sizes
// truncated, at least one pixel), centred on the other axis. None for an
// empty size.
struct ThumbPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
[[nodiscard]] std::optional<ThumbPlacement> thumbPlacement(int width, int height);

class CFileDataReader {
 public:
  CFileDataReader() = default;
  virtual ~CFileDataReader() = default;
  CFileDataReader(const CFileDataReader&) = delete;
  CFileDataReader& operator=(const CFileDataReader&) = delete;

  // Decodes the picture in `bytes`; true when it decoded.
  virtual bool loadFromBytes(const QByteArray& /*bytes*/) { return false; }
  // Keeps the path and decodes the picture in that file.
  virtual bool setSourceFilePath(const QString& path) {
    m_path = path;
    return false;
  }
  // The last decoded picture, or the fallback picture.
  [[nodiscard]] virtual QImage picture() const = 0;

 protected:
  QString m_path;
};

class CPicDataReader final : public CFileDataReader {
 public:
  // Pictures are decoded at the size they are shown in a thumbnail (less
  // to decode, and the bound holds for what is kept); none: full size.
  explicit CPicDataReader(bool thumbnailSize = true) : m_thumbnailSize(thumbnailSize) {}

  bool loadFromBytes(const QByteArray& bytes) override;
  bool setSourceFilePath(const QString& path) override;
  [[nodiscard]] QImage picture() const override;

  [[nodiscard]] bool decoded() const { return m_decoded; }
  // The size the picture's header gave (valid when decoded).
  [[nodiscard]] QSize sourceSize() const { return m_sourceSize; }

  // A neutral placeholder of 100 × 100 pixels, made once.
  [[nodiscard]] static QImage fallbackPicture();

 private:
  bool decode(QIODevice& device);
  bool decodeEmbeddedPreview(const QByteArray& bytes);

  bool m_thumbnailSize;
  QImage m_picture;
  QSize m_sourceSize;
  bool m_decoded = false;
};

// The 100 × 100 thumbnail (24-bit colour, white behind the picture) of the
// reader's last load: its picture scaled and placed, or the fallback.
[[nodiscard]] QImage thumbnailOf(const CPicDataReader& reader);

}  // namespace dravel::controls
