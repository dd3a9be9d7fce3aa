// The Photo Search window over a disk image, headless, thumbnails included:
// times from Next at the destination step until the scan has ended and every
// thumbnail is shown, and says how the thumbnails kept up (the most pictures
// waiting for theirs at once, how many came before the scan ended).
// bench/photo-search.sh sets it against `dravel-cli carve --photo` of the
// same image.
//
// usage: dravel-bench-photo IMAGE DEST_DIR
// prints: seconds, pictures found, thumbnails shown, thumbnails shown while
// the scan ran, most waiting, deferred, dropped (tab-separated)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "app/CRawSearch.h"
#include "app/DriveTreeView.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "platform/DeviceNamespace.h"

namespace {

using dravel::app::CarveSearchWindow;
using dravel::app::CRawSearch;
using dravel::app::SearchFrame;

bool clickNext(QWidget& window) {
  auto* next = window.findChild<QPushButton*>(QStringLiteral("next"));
  if (next == nullptr) return false;
  next->click();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: dravel-bench-photo IMAGE DEST_DIR\n");
    return 2;
  }
  dravel::controls::MessageService::setHandler([](const dravel::controls::MessageRequest& request) {
    std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
    return request.buttons == dravel::controls::MessageButtons::YesNo ? dravel::controls::MessageAnswer::No
                                                                      : dravel::controls::MessageAnswer::Ok;
  });
  dravel::platform::DeviceOptions options;
  options.imagesOnly = true;
  options.images.emplace_back(argv[1]);
  dravel::platform::setCurrentDevices(std::make_shared<dravel::platform::DeviceNamespace>(options));

  CRawSearch window;
  window.show();
  {
    QEventLoop filled;
    bool came = false;
    QObject::connect(&window, &SearchFrame::driveTreeFilled, &filled, [&] {
      came = true;
      filled.quit();
    });
    QTimer::singleShot(30000, &filled, &QEventLoop::quit);
    window.fillTree();
    if (!came) filled.exec();
  }
  const auto* disks = window.driveTreeView().physicalNode();
  if (disks == nullptr || disks->childCount() == 0) {
    std::fprintf(stderr, "the drive list holds no disk\n");
    return 1;
  }
  window.driveTree()->setCurrentItem(window.driveTreeView().physicalNode()->child(0));
  if (!clickNext(window) || window.step() != 1) {
    std::fprintf(stderr, "the destination step did not come\n");
    return 1;
  }
  window.destinationField()->setText(QString::fromLocal8Bit(argv[2]));

  std::uint64_t shownWhileScanning = 0;
  bool ended = false;
  bool done = false;
  QEventLoop loop;
  QObject::connect(&window, &CarveSearchWindow::scanEnded, &loop, [&] {
    ended = true;
    shownWhileScanning = window.thumbnailsShown();
    if (done) loop.quit();
  });
  QObject::connect(&window, &CRawSearch::thumbnailsDone, &loop, [&] {
    done = true;
    if (ended) loop.quit();
  });
  QElapsedTimer timer;
  timer.start();
  if (!clickNext(window) || window.step() != 2) {
    std::fprintf(stderr, "the scan did not start\n");
    return 1;
  }
  loop.exec();
  // Thumbnails posted before thumbnailsDone are still in the event queue.
  while (window.thumbnailsShown() < window.picturesFound() && timer.elapsed() < 600000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  const auto counts = window.feedCounts();
  std::printf("%.3f\t%llu\t%llu\t%llu\t%zu\t%zu\t%zu\n", seconds,
              static_cast<unsigned long long>(window.picturesFound()),
              static_cast<unsigned long long>(window.thumbnailsShown()),
              static_cast<unsigned long long>(shownWhileScanning), counts.mostWaiting, counts.deferred,
              counts.dropped);
  return window.thumbnailsShown() == window.picturesFound() ? 0 : 1;
}
