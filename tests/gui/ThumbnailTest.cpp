// The picture reader and the thumbnails it makes: scaling and placement on
// white, the fallback picture for whatever is no picture, hostile pictures
// refused before they are decoded, the preview inside camera raw files, the
// queue of pictures waiting for a thumbnail, and the list's scrolling.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QScrollBar>
#include <QTest>
#include <cstring>

#include "app/ThumbnailFeed.h"
#include "controls/CThumbsListCtrl.h"
#include "controls/PictureReader.h"
#include "support/RawPictures.h"

namespace dravel::testing {
namespace {

using controls::CPicDataReader;
using controls::thumbnailOf;
using controls::thumbPlacement;

// Encodes a solid-colour RGB32 picture of this size in the given Qt format. The test fails if
// saving fails.
QByteArray encoded(int width, int height, const char* format, QColor colour = Qt::red) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes;
}

// Loads the bytes whatever the outcome and returns the thumbnail, which is the fallback picture
// when loading failed.
QImage thumbnailOfBytes(const QByteArray& bytes) {
  CPicDataReader reader;
  reader.loadFromBytes(bytes);
  return thumbnailOf(reader);
}

bool isWhite(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); }
// A tolerant check, because JPEG coding and scaling shift the red slightly.
bool isReddish(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Thumbnails are 100 by 100. For 400x200 the factor 0.25 gives 100x50, centred at y = 25. For
// 300x200, 1/3 gives a height of 66.67, cut to 66, and an offset of 16.67, cut to 16. For 1x1000,
// a width of 0.1 is raised to 1, placed at x = 49.
TEST(ThumbPlacement, ScalesByTheSmallerFactorAndCentresTheOtherAxis) {
  const struct {
    int width, height;
    int x, y, w, h;
  } cases[] = {
      {400, 200, 0, 25, 100, 50},  // wider: full width, centred vertically
      {200, 400, 25, 0, 50, 100},
      {50, 50, 0, 0, 100, 100},    // smaller pictures are scaled up
      {100, 100, 0, 0, 100, 100},
      {300, 200, 0, 16, 100, 66},  // sizes and offsets truncated
      {1, 1000, 49, 0, 1, 100},    // a sliver keeps one pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto placement = thumbPlacement(c.width, c.height);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->x, c.x);
    EXPECT_EQ(placement->y, c.y);
    EXPECT_EQ(placement->width, c.w);
    EXPECT_EQ(placement->height, c.h);
  }
  // A zero side yields no placement at all.
  EXPECT_FALSE(thumbPlacement(0, 50));
  EXPECT_FALSE(thumbPlacement(50, 0));
}

// A 400x200 picture fills rows 25 to 74. The checks at 24/26 and 73/75 stay one row off those
// edges, where scaling may blend red and white.
TEST(Thumbnail, AWidePictureIsDrawnInTheMiddleOnWhite) {
  for (const char* format : {"PNG", "JPG", "BMP"}) {
    SCOPED_TRACE(format);
    const QImage thumb = thumbnailOfBytes(encoded(400, 200, format));
    ASSERT_EQ(thumb.size(), QSize(100, 100));
    EXPECT_EQ(thumb.format(), QImage::Format_RGB888);
    for (const int x : {0, 50, 99}) {
      EXPECT_TRUE(isWhite(thumb, x, 0));
      EXPECT_TRUE(isWhite(thumb, x, 24));
      EXPECT_TRUE(isReddish(thumb, x, 26));
      EXPECT_TRUE(isReddish(thumb, x, 73));
      EXPECT_TRUE(isWhite(thumb, x, 75));
      EXPECT_TRUE(isWhite(thumb, x, 99));
    }
  }
}

TEST(Thumbnail, ASmallPictureIsScaledUpToTheWholeThumbnail) {
  const QImage thumb = thumbnailOfBytes(encoded(50, 50, "PNG"));
  for (const auto& [x, y] : {std::pair{0, 0}, {99, 0}, {0, 99}, {99, 99}, {50, 50}})
    EXPECT_TRUE(isReddish(thumb, x, y)) << x << "," << y;
}

quint32 crc32(const char* data, int size) {
  // Bitwise CRC-32. The mask 0U - (crc & 1U) is all ones when the low bit is set, so the
  // polynomial is XORed in without a branch. The register starts at all ones and is inverted at
  // the end.
  quint32 crc = 0xFFFFFFFF;
  for (int i = 0; i < size; ++i) {
    crc ^= static_cast<quint8>(data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

void putBigEndian(QByteArray& bytes, int at, quint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

// A well-formed PNG (its header's checksum right) whose header claims this size.
QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray png = encoded(8, 8, "PNG");
  // IHDR: length and type at 8, width and height at 16 and 20, its CRC (over type and data) at 29.
  putBigEndian(png, 16, width);
  putBigEndian(png, 20, height);
  // Offset 12 is where the chunk type begins, and 17 bytes cover the 4-byte type plus the 13 bytes
  // of header data.
  putBigEndian(png, 29, crc32(png.constData() + 12, 17));
  return png;
}

// Builds a short GIF89a whose screen and image descriptor both claim this size, each stored low
// byte first.
QByteArray gifClaiming(quint16 width, quint16 height) {
  QByteArray gif("GIF89a", 6);
  gif.append(static_cast<char>(width & 0xFF)).append(static_cast<char>(width >> 8));
  gif.append(static_cast<char>(height & 0xFF)).append(static_cast<char>(height >> 8));
  gif.append(QByteArray("\x00\x00\x00,\x00\x00\x00\x00", 8));
  gif.append(static_cast<char>(width & 0xFF)).append(static_cast<char>(width >> 8));
  gif.append(static_cast<char>(height & 0xFF)).append(static_cast<char>(height >> 8));
  gif.append(QByteArray("\x00\x02\x02\x44\x01\x00;", 7));
  return gif;
}

// Every case must fail to load and give the fallback from both thumbnailOf and picture(), within
// two seconds. So oversized claims are refused from the header alone rather than by decoding.
TEST(Thumbnail, WhatIsNoPictureOrClaimsTooMuchGetsTheFallbackAtOnce) {
  const QByteArray jpeg = encoded(300, 200, "JPG");
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"nothing", QByteArray()},
      {"text", QByteArray("these bytes are no picture at all, whatever their name says")},
      {"a JPEG header and zeros", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(4096, '\0')},
      {"a PNG claiming 40000 x 40000", pngClaiming(40000, 40000)},
      {"a PNG claiming 2^31 x 2^31", pngClaiming(0x7FFFFFFF, 0x7FFFFFFF)},
      {"a GIF claiming 65535 x 65535", gifClaiming(65535, 65535)},
      {"a BMP header alone", encoded(40, 30, "BMP").left(54)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QElapsedTimer timer;
    timer.start();
    CPicDataReader reader;
    EXPECT_FALSE(reader.loadFromBytes(c.bytes));
    EXPECT_EQ(thumbnailOf(reader), CPicDataReader::fallbackPicture());
    EXPECT_EQ(reader.picture(), CPicDataReader::fallbackPicture());
    EXPECT_LT(timer.elapsed(), 2000) << "refused before decoding";
  }
  // The claim itself reads well: only the bound refuses it.
  QByteArray claim = pngClaiming(40000, 40000);
  QBuffer claimBuffer(&claim);
  claimBuffer.open(QIODevice::ReadOnly);
  EXPECT_EQ(QImageReader(&claimBuffer).size(), QSize(40000, 40000));
  // A picture cut short still shows what it holds.
  CPicDataReader cut;
  // Two thirds of a 300x200 JPEG still loads and yields a full 100 by 100 thumbnail.
  EXPECT_TRUE(cut.loadFromBytes(jpeg.left(jpeg.size() * 2 / 3)));
  EXPECT_EQ(thumbnailOf(cut).size(), QSize(100, 100));
}

TEST(Thumbnail, ACameraRawShowsThePreviewItHolds) {
  const QByteArray jpeg = encoded(160, 120, "JPG");
  const std::vector<std::byte> preview(reinterpret_cast<const std::byte*>(jpeg.constData()),
                                       reinterpret_cast<const std::byte*>(jpeg.constData()) + jpeg.size());
  // Each raw file from rawPictures embeds the same red 160x120 JPEG as its preview.
  for (const auto& raw : test::rawPictures(preview)) {
    SCOPED_TRACE(raw.file);
    CPicDataReader reader;
    EXPECT_TRUE(reader.loadFromBytes(QByteArray(reinterpret_cast<const char*>(raw.bytes.data()),
                                                static_cast<qsizetype>(raw.bytes.size()))));
    // 160x120 scales by 0.625 to 100x75, and its offset of 12.5 is cut to 12. So the centre is red
    // and a point at y = 5 lies above the band.
    const QImage thumb = thumbnailOf(reader);
    EXPECT_TRUE(isReddish(thumb, 50, 50));
    EXPECT_TRUE(isWhite(thumb, 50, 5));  // 160 x 120 is placed at y = 12
  }
}

TEST(PictureQueue, TheScanNeverWaitsAndMemoryStaysBounded) {
  // A budget of two pictures' bytes and at most three waiting.
  app::PictureQueue queue(2000, 3);
  const auto bytes = std::make_shared<const std::vector<std::byte>>(1000);
  for (int i = 0; i < 5; ++i) queue.push({QString::number(i), QStringLiteral("/nowhere/%1").arg(i), bytes});
  const auto counts = queue.counts();
  EXPECT_EQ(counts.mostWaiting, 3u);
  EXPECT_EQ(counts.dropped, 2u);   // the oldest two
  EXPECT_EQ(counts.deferred, 2u);  // the third and fourth came over the budget
  // Closing first lets pop return nothing once the three waiting pictures are taken, so the loop
  // ends instead of waiting for more.
  queue.close();
  std::stop_source stop;
  QStringList names;
  std::vector<bool> withBytes;
  while (auto picture = queue.pop(stop.get_token())) {
    names << picture->name;
    withBytes.push_back(picture->bytes != nullptr);  // none: read from the written file
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
  EXPECT_EQ(withBytes, (std::vector<bool>{false, false, true}));  // the budget was free again for the last
}

TEST(ThumbsList, ScrollsToTheNewestEveryFourthThumbnailAndAtEachNewRow) {
  using controls::CThumbsListCtrl;
  CThumbsListCtrl list;
  // The viewport holds five grid cells across and one row high. Eight thumbnails make two rows,
  // and the list must already sit at the bottom.
  list.resize(5 * CThumbsListCtrl::kGrid + 40, CThumbsListCtrl::kGrid + 20);  // rows of five, one in view
  list.show();
  QTest::qWait(20);
  ASSERT_EQ(list.viewport()->width() / CThumbsListCtrl::kGrid, 5);
  QImage thumb(controls::kThumbSize, controls::kThumbSize, QImage::Format_RGB888);
  thumb.fill(Qt::white);
  auto* bar = list.verticalScrollBar();
  for (int i = 0; i < 8; ++i) list.addThumbnail(thumb, QStringLiteral("GNDR%1.JPG").arg(i + 1));
  QTest::qWait(20);
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), bar->maximum());

  struct Step {
    int added;
    bool scrolled;
    const char* why;
  };
  const Step steps[] = {
      {2, false, "the 9th and 10th: two since the last scroll, within the second row"},
      {1, true, "the 11th opens the third row"},
      {1, true, "the 12th is the fourth since the scroll at the 8th"},
      {3, false, "the 13th to 15th: three since, within the third row"},
      {1, true, "the 16th: a new row and the fourth"},
  };
  for (const auto& step : steps) {
    // Each step starts from the top, so only a scroll caused by that step's thumbnails can bring
    // the bar to its maximum.
    bar->setValue(0);
    for (int i = 0; i < step.added; ++i) list.addThumbnail(thumb, QStringLiteral("GNDR%1.JPG").arg(list.count() + 1));
    QTest::qWait(20);
    EXPECT_EQ(bar->value() == bar->maximum() && bar->value() > 0, step.scrolled) << step.why;
  }
}

}  // namespace
}  // namespace dravel::testing
