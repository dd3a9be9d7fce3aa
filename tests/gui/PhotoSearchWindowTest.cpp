// The Photo Search window: its steps, a scan whose pictures are written
// and shown as thumbnails (the fallback for bytes that are no picture), the
// Thorough box, Back during and after a scan, the 2001st thumbnail, and
// every picture of the carving images shown.

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <fstream>
#include <iterator>
#include <span>

#include "CarveWindowHooks.h"
#include "MessageRecorder.h"
#include "WindowHelpers.h"
#include "app/CDravelApp.h"
#include "app/CDravelDlg.h"
#include "app/CRawSearch.h"
#include "app/CarveTexts.h"
#include "app/DesktopOpen.h"
#include "controls/CThumbsListCtrl.h"
#include "controls/SectorRangeControl.h"
#include "support/OracleCases.h"
#include "support/RawPictures.h"
#include "support/Sha256.h"
#include "support/TempDir.h"

namespace dravel::testing {
namespace {

namespace carve_texts = app::carve_texts;
using app::CarveSearchWindow;
using app::CRawSearch;
using controls::CThumbsListCtrl;

std::vector<std::byte> encoded(int width, int height, const char* format, QColor colour) {
  // The image is filled with one colour and saved into a QByteArray through the buffer. If the
  // format cannot be written, save() fails and the result is empty.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  const auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
  return {data, data + bytes.size()};
}

std::vector<std::byte> bytesOf(std::string_view text) {
  // The view's length is used, so zero bytes inside the text are kept. The 11-byte header at
  // sector 500 relies on this.
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

// A disk image of `sectors` sectors (sparse zeros) with `files` at their sectors.
std::filesystem::path diskWith(const test::TempDir& dir, std::uint64_t sectors,
                               const std::vector<std::pair<std::uint64_t, std::vector<std::byte>>>& files) {
  // The file name is fixed, so each TempDir holds one such image.
  const auto path = dir / "photos.img";
  {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [sector, bytes] : files) {
      out.seekp(static_cast<std::streamoff>(sector * 512));
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  std::filesystem::resize_file(path, sectors * 512);
  return path;
}

// devices and window are unique_ptrs so that open() can build them for each test's image. They are
// declared last and destroyed first, before the temp directories and the hooks.
class PhotoWindow : public ::testing::Test {
 protected:
  // The window on `image`'s whole disk, at step 1 with the destination filled.
  void open(const std::filesystem::path& image) {
    platform::DeviceOptions options;
    options.imagesOnly = true;
    options.images = {image};
    devices = std::make_unique<test::ScopedCurrentDevices>(options);
    window = std::make_unique<CRawSearch>();
    window->show();
    fillAndWait(*window);
    // The first physical disk is selected as the whole-disk source. If Next does not reach step 1,
    // the recorded messages are printed.
    window->driveTree()->setCurrentItem(window->driveTreeView().physicalNode()->child(0));
    button(*window, "next")->click();
    ASSERT_EQ(window->step(), 1) << messages.texts.join(QLatin1Char('|')).toStdString();
    window->destinationField()->setText(QString::fromStdString(dest.path().string()));
  }
  // Next at step 1, then until the scan has ended and every thumbnail is shown.
  void scanAndWait() {
    // Both spies exist before the click. Then up to 100 × 50 ms = 5 s is given for the shown
    // thumbnails to catch up with the pictures found.
    QSignalSpy ended(window.get(), &CarveSearchWindow::scanEnded);
    QSignalSpy done(window.get(), &CRawSearch::thumbnailsDone);
    button(*window, "next")->click();
    ASSERT_EQ(window->step(), 2) << messages.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(60000));
    ASSERT_TRUE(done.count() > 0 || done.wait(60000));
    for (int i = 0; i < 100 && window->thumbnailsShown() < window->picturesFound(); ++i) QTest::qWait(50);
  }
  [[nodiscard]] std::vector<QListWidgetItem*> thumbnails() const {
    std::vector<QListWidgetItem*> items;
    for (int i = 0; i < window->thumbsList()->count(); ++i) items.push_back(window->thumbsList()->item(i));
    return items;
  }

  CarveWindowHooks hooks;
  test::TempDir images;
  test::TempDir dest;
  MessageRecorder messages;
  std::unique_ptr<test::ScopedCurrentDevices> devices;
  std::unique_ptr<CRawSearch> window;
};

// Pictures of each kind, a camera raw only the Thorough pass knows, and a
// JPEG header followed by nothing of a picture.
std::filesystem::path photoDisk(const test::TempDir& dir) {
  // The green JPEG is passed to rawPictures as the preview, and only the olympus.orf entry is
  // kept. If that entry is absent, orf stays empty.
  const auto preview = encoded(160, 120, "JPG", Qt::green);
  std::vector<std::byte> orf;
  for (auto& raw : test::rawPictures(preview))
    if (std::string_view(raw.file) == "olympus.orf") orf = std::move(raw.bytes);
  // 4096 sectors is 2 MiB, and each file starts on its own sector, 100 sectors apart.
  return diskWith(dir, 4096,
                  {{100, encoded(300, 200, "JPG", Qt::red)},
                   {200, encoded(64, 64, "PNG", Qt::blue)},
                   {300, encoded(40, 30, "BMP", Qt::yellow)},
                   {400, orf},
                   {500, bytesOf(std::string_view("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11))}});
}

TEST_F(PhotoWindow, EveryPictureIsWrittenAndShownAsAThumbnail) {
  open(photoDisk(images));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Photo Search"));
  EXPECT_EQ(window->summaryList()->cellText(0, 1), QStringLiteral("Photo Search"));
  EXPECT_EQ(window->infoLine(), carve_texts::resultsText(QStringLiteral("Photo")));
  EXPECT_TRUE(window->thoroughOption()->isChecked());
  EXPECT_FALSE(window->extensionList()->isVisible());  // every type of the databases is searched
  QStringList passLines;
  QObject::connect(window.get(), &CarveSearchWindow::passShown,
                   [&] { passLines << window->passLine()->text(); });
  scanAndWait();
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();

  const QStringList names{QStringLiteral("GNDR00001.JPG"), QStringLiteral("GNDR00002.PNG"),
                          QStringLiteral("GNDR00003.BMP"), QStringLiteral("GNDR00004.JPG"),
                          QStringLiteral("THDR00001.ORF")};
  const auto items = thumbnails();
  ASSERT_EQ(items.size(), 5u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(names[static_cast<int>(i)].toStdString());
    EXPECT_EQ(items[i]->text(), names[static_cast<int>(i)]);
    // The General pass numbers the files in disk order: JPG at 100, PNG at 200, BMP at 300, then
    // the bare header at 500 as GNDR00004. That is why index 3 is the fallback. The ORF comes
    // last, from the Omitted pass.
    EXPECT_EQ(items[i]->data(CThumbsListCtrl::kFallbackRole).toBool(), i == 3) << "only the empty JPEG is no picture";
    const QString path = CThumbsListCtrl::pathOf(items[i]);
    EXPECT_TRUE(QFileInfo::exists(path));
    const QString pass = i < 4 ? QStringLiteral("General/") : QStringLiteral("Omitted/");
    EXPECT_TRUE(path.endsWith(QStringLiteral("Photo Search/") + pass + QFileInfo(path).suffix() + QStringLiteral("/") +
                              names[static_cast<int>(i)]))
        << path.toStdString();
  }
  // The newest file is the Thorough pass's ORF, the last file found, and it is number 1 of its own
  // series.
  EXPECT_EQ(window->newestName(), QStringLiteral("THDR00001.ORF"));
  EXPECT_EQ(window->newestNumber(), 1u);
  EXPECT_TRUE(passLines.contains(carve_texts::kPhotoGeneralPassLine));
  EXPECT_TRUE(passLines.contains(carve_texts::kPhotoThoroughPassLine));
  EXPECT_TRUE(window->openFolderButton()->isVisible());

  // The hooks record the folder and file that would be opened, so nothing is launched on the
  // desktop.
  window->openContainingFolder();
  EXPECT_EQ(hooks.folders,
            QStringList{QString::fromStdString((dest.path() / "Kestavine USB Drive Recovery/Photo Search").string())});
  // Emitting the signal directly stands in for a user's double-click on the PNG.
  emit window->thumbsList()->itemDoubleClicked(items[1]);
  EXPECT_EQ(hooks.opened, QStringList{CThumbsListCtrl::pathOf(items[1])});
}

TEST_F(PhotoWindow, WithoutTheThoroughBoxTheScanEndsAfterTheGeneralPass) {
  open(photoDisk(images));
  window->thoroughOption()->setChecked(false);
  scanAndWait();
  ASSERT_EQ(window->thumbsList()->count(), 4);
  for (const auto* item : thumbnails()) EXPECT_TRUE(item->text().startsWith(QStringLiteral("GNDR"))) << item->text().toStdString();
  // Without the Thorough pass, no Omitted folder is created at the destination.
  EXPECT_FALSE(std::filesystem::exists(dest / "Kestavine USB Drive Recovery/Photo Search/Omitted"));
}

TEST_F(PhotoWindow, BackDoesNothingDuringAScanAndAfterItEmptiesTheThumbnails) {
  // 3 GiB, read as zeros after the first pictures: still running when Back comes.
  open(diskWith(images, 6 * 1024 * 1024,
                {{10, encoded(30, 30, "PNG", Qt::blue)}, {20, encoded(30, 30, "PNG", Qt::red)}}));
  QSignalSpy ended(window.get(), &CarveSearchWindow::scanEnded);
  QSignalSpy shown(window.get(), &CRawSearch::thumbnailShown);
  button(*window, "next")->click();
  ASSERT_TRUE(window->scanRunning());
  ASSERT_TRUE(shown.wait(20000));  // the first ends at the second's header
  // Back is disabled during the scan, so the click leaves the window at step 2 with its one
  // thumbnail.
  EXPECT_FALSE(button(*window, "back")->isEnabled());
  button(*window, "back")->click();
  EXPECT_EQ(window->step(), 2);
  EXPECT_EQ(window->thumbsList()->count(), 1);

  window->stopButton()->click();
  // Stop disables the whole window until the scan ends. The second PNG is still counted, but it
  // gets no thumbnail.
  EXPECT_FALSE(window->isEnabled());  // until the scan has finished what was pending
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(window->picturesFound(), 2u);  // the second was finished at Stop
  QTest::qWait(100);
  EXPECT_EQ(window->thumbsList()->count(), 1) << "no thumbnail after Stop";

  const QString destination = window->destinationField()->text();
  button(*window, "back")->click();
  EXPECT_EQ(window->step(), 1);
  EXPECT_EQ(window->thumbsList()->count(), 0);
  EXPECT_FALSE(window->thumbsList()->isVisible());
  // Going back to step 1 empties and hides the thumbnails but keeps the destination.
  EXPECT_EQ(window->destinationField()->text(), destination);
}

TEST_F(PhotoWindow, The2001stThumbnailEmptiesTheListFirst) {
  std::vector<std::pair<std::uint64_t, std::vector<std::byte>>> headers;
  // One header is placed per sector, from 0 through kLimit, so each file ends where the next
  // header begins.
  for (std::uint64_t i = 0; i < CThumbsListCtrl::kLimit + 1; ++i)
    headers.emplace_back(i, bytesOf(std::string_view("\xFF\xD8\xFF\xE0", 4)));
  open(diskWith(images, 4096, headers));
  window->thoroughOption()->setChecked(false);
  bool clearingSeen = false;
  QTimer probe;
  // The timer polls every 50 ms while the scan runs, because the clearing window is only there
  // briefly.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (auto* clearing = window->clearingWindow()) {
      clearingSeen = true;
      EXPECT_EQ(clearing->firstLine(), carve_texts::kClearingPreview);
      EXPECT_EQ(clearing->secondLine(), carve_texts::kThumbnailsCleared);
    }
  });
  probe.start(50);
  scanAndWait();
  EXPECT_EQ(window->picturesFound(), CThumbsListCtrl::kLimit + 1u);
  EXPECT_EQ(window->thumbnailsShown(), CThumbsListCtrl::kLimit + 1u);
  EXPECT_TRUE(clearingSeen);
  ASSERT_EQ(window->thumbsList()->count(), 1);
  // Only the picture past the limit remains: GNDR02001.JPG, the last one.
  EXPECT_EQ(window->thumbsList()->item(0)->text(), QStringLiteral("GNDR02001.JPG"));
  EXPECT_TRUE(window->clearedLabel()->isVisible());
  EXPECT_EQ(window->clearedLabel()->text(), carve_texts::kThumbnailsCleared);
}

TEST_F(PhotoWindow, StepsRefuseAnEmptyRangeAndCancellingTheFolderDialogEmptiesTheDestination) {
  open(photoDisk(images));
  // A chooser that returns an empty string stands for a cancelled dialog, and it empties the
  // destination field.
  CarveSearchWindow::setFolderChooser([](QWidget*, const QString&) { return QString(); });
  window->browse();
  EXPECT_TRUE(window->destinationField()->text().isEmpty());
  button(*window, "back")->click();
  ASSERT_EQ(window->step(), 0);
  window->driveTree()->setCurrentItem(window->driveTreeView().physicalNode()->child(0));
  window->rangeControl()->findChild<QLineEdit*>(QStringLiteral("startSector"))->setText(QStringLiteral("100"));
  // Equal start and end sectors make an empty range, which is refused with the end-sector message,
  // so the window stays at step 0.
  window->rangeControl()->findChild<QLineEdit*>(QStringLiteral("endSector"))->setText(QStringLiteral("100"));
  button(*window, "next")->click();
  EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(partitions::kEndSectorMessage.data())});
  EXPECT_EQ(window->step(), 0);
}

// A picture the truth of an image lists: its length and hash.
struct TruePicture {
  std::string name;
  std::size_t length = 0;
  std::string sha256;
};

bool isPictureName(std::string name) {
  // The string is taken by value, so uppercasing it leaves the caller's copy unchanged and makes
  // the suffix test case-insensitive.
  for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* end : {".JPG", ".JPEG", ".PNG", ".GIF", ".BMP", ".TIF"})
    if (name.ends_with(end)) return true;
  return false;
}

// Every true picture begins a carved file that is shown as its picture.
void expectEveryPictureShown(const std::vector<QListWidgetItem*>& items, const std::vector<TruePicture>& truth) {
  std::vector<std::pair<std::vector<std::byte>, const QListWidgetItem*>> carved;
  // Each thumbnail's carved file is read whole, in the list's order.
  for (const auto* item : items) {
    std::ifstream in(CThumbsListCtrl::pathOf(item).toStdString(), std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const std::byte*>(chars.data());
    carved.emplace_back(std::vector<std::byte>(data, data + chars.size()), item);
  }
  for (const auto& picture : truth) {
    // A carved file matches if its first `length` bytes hash to the truth's value, so trailing
    // bytes carved past the picture's end are allowed.
    const auto shown = std::find_if(carved.begin(), carved.end(), [&](const auto& file) {
      return file.first.size() >= picture.length &&
             test::sha256Hex(std::span(file.first).first(picture.length)) == picture.sha256;
    });
    // ASSERT returns from this helper only, so the calling test carries on after a picture that
    // was not carved.
    ASSERT_NE(shown, carved.end()) << picture.name << " was not carved";
    EXPECT_FALSE(shown->second->data(CThumbsListCtrl::kFallbackRole).toBool()) << picture.name << " shown as no picture";
  }
}

TEST_F(PhotoWindow, EveryPictureOfTheReferenceCarvingImageIsShown) {
  const auto image = test::sharedImage("carve");
  if (image.empty()) GTEST_SKIP() << "reference image carve is not available";
  std::vector<TruePicture> truth;
  std::ifstream rows(test::sharedFixturesDir() / "oracle" / "carve-truth.tsv");
  std::string line;
  // The first row is the header and is skipped.
  std::getline(rows, line);  // the header
  while (std::getline(rows, line)) {
    std::vector<std::string> f;
    std::size_t at = 0;
    // The line is split at each tab. The text after the last tab is added on the next line, so
    // "a\tb\tc" gives a, b, c.
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    // Columns 2, 3 and 4 are the length, the hash and the name. Rows with fewer than five fields,
    // or without a picture name, are skipped.
    if (f.size() >= 5 && isPictureName(f[4])) truth.push_back({f[4], std::stoul(f[2]), f[3]});
  }
  ASSERT_EQ(truth.size(), 11u);
  open(image);
  scanAndWait();
  EXPECT_EQ(window->thumbsList()->count(), 11);
  expectEveryPictureShown(thumbnails(), truth);
}

TEST_F(PhotoWindow, EveryPictureOfTheSampleDiskIsShown) {
  std::vector<TruePicture> truth;
  for (const auto& c : test::oracleCases()) {
    if (c.shared || c.image != "sample") continue;
    for (const auto& entry : c.entries) {
      // Only whole, unshared files of the sample image count here. Entries without a hash, or
      // noted as overwritten or fragmented, are left out.
      if (entry.kind != "file" || !isPictureName(entry.path) || entry.sha256.empty() ||
          entry.note.find("overwritten") != std::string::npos || entry.note.find("fragmented") != std::string::npos)
        continue;
      truth.push_back({entry.path, std::stoul(entry.size), entry.sha256});
    }
  }
  ASSERT_FALSE(truth.empty());
  open(test::fixtureImage("sample"));
  scanAndWait();
  expectEveryPictureShown(thumbnails(), truth);
}

}  // namespace
}  // namespace dravel::testing
