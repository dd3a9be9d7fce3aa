// Saves pictures of the main window and of the Basic and Deep Search windows
// with a disk image attached, of a Basic Search of the first image's first
// partition while it reads (slowed down, so that the progress area shows
// its estimate), of its result sorted by date with the deleted items
// marked, of the summary after saving a folder of it, of the Signature,
// Video and Photo Search windows (the Photo Search with its first
// thumbnails), and of a finished Deep Search of the last image's
// first partition (a FAT32 volume whose boot sectors and root are gone), so
// the program can be seen without a display.
// Usage: dravel-screenshots OUTPUT_DIR IMAGE...

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <thread>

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
#include "app/ResultCommands.h"
#include "app/ResultTreeView.h"
#include "app/SaveCommand.h"
#include "controls/CTreeClass.h"
#include "platform/DeviceNamespace.h"

namespace {

using dravel::app::SearchFrame;
namespace storage = dravel::storage;

// The medium read as a slow USB stick would give it.
class SlowSource final : public storage::SectorSource {
 public:
  explicit SlowSource(std::unique_ptr<storage::SectorSource> inner) : m_inner(std::move(inner)) {}
  [[nodiscard]] storage::ReadStatus read(std::uint64_t first, std::uint32_t count, std::span<std::byte> buffer) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return m_inner->read(first, count, buffer);
  }
  [[nodiscard]] bool present() override { return m_inner->present(); }
  [[nodiscard]] std::uint64_t sectorCount() const override { return m_inner->sectorCount(); }

 private:
  std::unique_ptr<storage::SectorSource> m_inner;
};

std::unique_ptr<dravel::basic::BasicSearch> slowEngine(const dravel::basic::ScanInput& input) {
  auto device = dravel::basic::deviceSourceFactory(input.devicePath);
  return dravel::basic::BasicSearch::create(input, [device]() -> std::unique_ptr<storage::SectorSource> {
    auto inner = device();
    if (!inner) return nullptr;
    return std::make_unique<SlowSource>(std::move(inner));
  });
}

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

// Next on the selected drive item; the progress area is drawn after a few
// seconds of reading, then the result with Root's listing is waited for.
bool runBasicSearch(dravel::app::CBasicSearch& window, const QDir& dir) {
  QSignalSpy listed(&window.resultBrowser(), &dravel::app::ResultBrowser::listingFinished);
  window.findChild<QPushButton*>(QStringLiteral("next"))->click();
  QTest::qWait(3500);
  const bool progressShown = saveShot(window, dir, QStringLiteral("basic-search-progress.png"));
  return listed.wait(120000) && progressShown;
}

// Root's listing sorted by date, its deleted items marked.
bool showSortedResult(dravel::app::CBasicSearch& window, const QDir& dir) {
  emit window.infoList()->header()->sectionClicked(3);
  return saveShot(window, dir, QStringLiteral("basic-search-result.png"));
}

// "Documents" saved to a folder that goes afterwards (named as on any
// machine, since the summary shows it); the summary drawn.
bool saveAndShowSummary(dravel::app::CBasicSearch& window, const QDir& dir) {
  QDir destination(QDir::temp().filePath(QStringLiteral("Recovered")));
  if (destination.exists() || !destination.mkpath(QStringLiteral("."))) return false;
  struct Remove {
    QDir& folder;
    ~Remove() { folder.removeRecursively(); }
  } remove{destination};
  dravel::app::SaveCommand::setFolderChooser([&destination](QWidget*, const QString&) { return destination.path(); });
  const auto documents = window.resultTree()->findItems(QStringLiteral("Documents"), Qt::MatchRecursive);
  if (documents.isEmpty()) return false;
  window.resultTree()->toggleCheck(documents.front());
  auto& saver = window.resultCommands().saveCommand();
  QSignalSpy saved(&saver, &dravel::app::SaveCommand::finished);
  window.save();
  if (!saved.wait(60000) || saver.summaryWindow() == nullptr) return false;
  const bool ok = saveShot(*saver.summaryWindow(), dir, QStringLiteral("save-summary.png"));
  saver.summaryWindow()->hide();
  dravel::app::SaveCommand::setFolderChooser({});
  return ok;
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
  dravel::app::CBasicSearch::setEngineFactory(slowEngine);
  dravel::app::CBasicSearch result;
  result.show();
  ok = fillAndSelect(result, QStringLiteral("Partition - 1 ( FAT32 )")) && runBasicSearch(result, dir) && ok;
  dravel::app::CBasicSearch::setEngineFactory({});
  ok = showSortedResult(result, dir) && ok;
  ok = saveAndShowSummary(result, dir) && ok;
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
