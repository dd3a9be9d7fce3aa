// Saves pictures of the main window and of the Basic and Deep Search windows
// with a disk image attached, of the Signature, Video and Photo Search
// windows scanning the first image's first partition (the Photo Search with
// its first thumbnails), of a finished Basic Search of the first
// image's first partition, and of a finished Deep Search of the last image's
// first partition (a FAT32 volume whose boot sectors and root are gone), so
// the program can be seen without a display.
// Usage: dravel-screenshots OUTPUT_DIR IMAGE...

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <cstdio>

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/CBasicSearch.h"
#include "app/CSigDuplicate.h"
#include "app/CSignatureSearch.h"
#include "app/CDeepSearch.h"
#include "app/CRawSearch.h"
#include "app/CDravelDlg.h"
#include "app/ResultBrowser.h"
#include "controls/CTreeClass.h"
#include "platform/DeviceNamespace.h"

namespace {

using dravel::app::SearchFrame;

bool saveShot(QWidget& window, const QDir& dir, const QString& name) {
  window.show();
  QApplication::processEvents();
  const QString path = dir.filePath(name);
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

bool fillAndSelect(SearchFrame& window, const QString& itemText) {
  QSignalSpy filled(&window, &SearchFrame::driveTreeFilled);
  window.fillTree();
  if (!filled.wait(30000)) return false;
  const auto found = window.driveTree()->findItems(itemText, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  window.driveTree()->setCurrentItem(found.front());
  return true;
}

// Next on the selected drive item, then the result with Root's listing.
bool runBasicSearch(dravel::app::CBasicSearch& window) {
  QSignalSpy listed(&window.resultBrowser(), &dravel::app::ResultBrowser::listingFinished);
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  return listed.wait(120000);
}

// A signature window on the selected item: step 1 with the destination,
// then the scan just started, then its end.
bool runCarveSearch(dravel::app::CarveSearchWindow& window, const QDir& dir, const QString& name,
                    const QString& destination) {
  bool ok = true;
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  window.destinationField()->setText(destination);
  window.trimOption()->setChecked(true);
  ok = saveShot(window, dir, name + QStringLiteral(".png")) && ok;
  QSignalSpy ended(&window, &dravel::app::CarveSearchWindow::scanEnded);
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  ok = saveShot(window, dir, name + QStringLiteral("-scanning.png")) && ok;
  ok = ended.wait(120000) && ok;
  return saveShot(window, dir, name + QStringLiteral("-result.png")) && ok;
}

// The Photo Search of the selected item: the scan with its first thumbnails
// shown, then its end with every thumbnail.
bool runPhotoSearch(dravel::app::CRawSearch& window, const QDir& dir, const QString& destination) {
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  window.destinationField()->setText(destination);
  QSignalSpy ended(&window, &dravel::app::CarveSearchWindow::scanEnded);
  QSignalSpy done(&window, &dravel::app::CRawSearch::thumbnailsDone);
  QSignalSpy shown(&window, &dravel::app::CRawSearch::thumbnailShown);
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  while (shown.count() < 4 && ended.count() == 0 && shown.wait(120000)) {
  }
  bool ok = saveShot(window, dir, QStringLiteral("photo-search-scanning.png"));
  ok = (ended.count() > 0 || ended.wait(120000)) && ok;
  ok = (done.count() > 0 || done.wait(120000)) && ok;
  QApplication::processEvents();
  return saveShot(window, dir, QStringLiteral("photo-search-result.png")) && ok;
}

// A Deep Search of the last image's first partition as FAT32, then one of
// its folders listed.
bool runDeepSearch(dravel::app::CDeepSearch& window) {
  QSignalSpy filled(&window, &SearchFrame::driveTreeFilled);
  window.fillTree();
  if (!filled.wait(30000)) return false;
  const auto found = window.driveTree()->findItems(QStringLiteral("Partition - 1"),
                                                   Qt::MatchStartsWith | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  window.driveTree()->setCurrentItem(found.back());
  window.fileSystemChoice()->setCurrentText(QStringLiteral("FAT32"));
  QSignalSpy listed(&window.resultBrowser(), &dravel::app::ResultBrowser::listingFinished);
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  if (!listed.wait(120000)) return false;
  window.resultTree()->expandAll();
  const auto folder = window.resultTree()->findItems(QStringLiteral("Alpha"), Qt::MatchExactly | Qt::MatchRecursive);
  if (folder.isEmpty()) return false;
  window.resultTree()->setCurrentItem(folder.front());
  return listed.wait(120000);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: dravel-screenshots OUTPUT_DIR IMAGE...\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  dravel::platform::DeviceOptions options;
  options.imagesOnly = true;
  for (int i = 2; i < argc; ++i) options.images.emplace_back(argv[i]);
  dravel::platform::setCurrentDevices(std::make_shared<dravel::platform::DeviceNamespace>(options));

  bool ok = true;
  dravel::app::CDravelDlg main;
  ok = saveShot(main, dir, QStringLiteral("main-window.png")) && ok;
  main.hide();

  dravel::app::CBasicSearch basic;
  basic.show();
  ok = fillAndSelect(basic, QStringLiteral("Partition - 2 ( FAT32 )")) && ok;
  ok = saveShot(basic, dir, QStringLiteral("basic-search.png")) && ok;
  basic.hide();

  // The sample's FAT32 partition, searched: Root's listing shows the deleted OLDLOG.TXT.
  dravel::app::CBasicSearch result;
  result.show();
  ok = fillAndSelect(result, QStringLiteral("Partition - 1 ( FAT32 )")) && runBasicSearch(result) && ok;
  ok = saveShot(result, dir, QStringLiteral("basic-search-result.png")) && ok;
  result.hide();

  dravel::app::CDeepSearch deep;
  deep.show();
  ok = fillAndSelect(deep, QStringLiteral("Partition - 3 ( NTFS )")) && ok;
  ok = saveShot(deep, dir, QStringLiteral("deep-search.png")) && ok;
  deep.hide();

  // Signature and Video Search of the sample's partition, written to a folder that goes afterwards.
  QTemporaryDir destination;
  dravel::app::CSigDuplicate signature;
  signature.show();
  ok = fillAndSelect(signature, QStringLiteral("Partition - 1 ( FAT32 )")) && ok;
  ok = runCarveSearch(signature, dir, QStringLiteral("signature-search"), destination.path()) && ok;
  signature.hide();
  dravel::app::CSignatureSearch video;
  video.show();
  ok = fillAndSelect(video, QStringLiteral("Partition - 1 ( FAT32 )")) && ok;
  ok = runCarveSearch(video, dir, QStringLiteral("video-search"), destination.path()) && ok;
  video.hide();
  dravel::app::CRawSearch photo;
  photo.show();
  ok = fillAndSelect(photo, QStringLiteral("Partition - 1 ( FAT32 )")) && ok;
  ok = runPhotoSearch(photo, dir, destination.path()) && ok;
  photo.hide();

  // A Deep Search of the disk whose boot sectors and root directory are gone.
  dravel::app::CDeepSearch deepResult;
  deepResult.show();
  ok = runDeepSearch(deepResult) && ok;
  ok = saveShot(deepResult, dir, QStringLiteral("deep-search-result.png")) && ok;
  return ok ? 0 : 1;
}
