/*
 * Runs Photo Search on top of CarveSearchWindow and shows a thumbnail for each picture found.
 * prepareScan fixes the photo settings, resets the counters and starts the decoder worker on a
 * fresh queue. It returns the callback through which the scan thread pushes each carved file into
 * that queue. The worker turns queue entries into thumbnails and hands them to thumbnailMade. When
 * the list is full, thumbnailMade clears it and holds back new thumbnails until the clearing ends.
 * Stop, clear and destruction discard the queue and stop the worker.
 */
#include "CRawSearch.h"

#include <QLabel>
#include <QVBoxLayout>

#include "CarveTexts.h"
#include "DesktopOpen.h"
#include "controls/CThumbsListCtrl.h"

namespace dravel::app {

using controls::CThumbsListCtrl;
using signature::CarvedFile;

CRawSearch::CRawSearch(QWidget* parent)
    : CarveSearchWindow({storage::RecoveryMode::Photo, QStringLiteral("Photo Search"), QStringLiteral("Photo"),
                         signature::photoDatabases(), QStringLiteral("Photo Search"), carve_texts::kThumbnailsCleared,
                         QStringLiteral("Help for 'Sector Range'")},
                        parent) {
  m_thumbs = new CThumbsListCtrl(this);
  // The list is at least two grid cells high.
  m_thumbs->setMinimumHeight(2 * CThumbsListCtrl::kGrid);
  // Where the found-file list of the other searches is.
  auto* layout = resultsLayout();
  // The thumbnail list goes directly after the found-file list and takes the stretch.
  layout->insertWidget(layout->indexOf(foundFiles()) + 1, m_thumbs, 1);
  m_thumbs->hide();
  connect(m_thumbs, &QListWidget::itemDoubleClicked, this, &CRawSearch::openThumbnail);
  // This also re-enables the window after stopScanNow disabled it.
  connect(this, &CarveSearchWindow::scanEnded, this, [this] {
    if (m_queue) m_queue->close();  // the thumbnails of what was found still come
    setEnabled(true);
  });
}

CRawSearch::~CRawSearch() { stopThumbnails(); }

FeedCounts CRawSearch::feedCounts() const {
  // After thumbnailsDone the stored final counts are returned; during a run, the live queue
  // counts; with no run, zeros.
  if (m_lastCounts) return *m_lastCounts;
  return m_queue ? m_queue->counts() : FeedCounts{};
}

bool CRawSearch::thumbnailsRunning() const { return m_decoder && m_decoder->busy(); }

QString CRawSearch::passLineText(signature::CarvePass pass) const {
  return pass == signature::CarvePass::General ? carve_texts::kPhotoGeneralPassLine
                                               : carve_texts::kPhotoThoroughPassLine;
}

std::function<void(const CarvedFile&)> CRawSearch::prepareScan(signature::CarveRequest& request) {
  // Only the user's trim choice survives. keepBytes keeps the picture bytes in each CarvedFile,
  // and the thumbnails are made from those bytes.
  const bool trim = request.settings.trim;
  request.settings = signature::photoSearchSettings();
  request.settings.trim = trim;
  request.settings.keepBytes = true;

  // The previous run's worker is stopped before m_queue is replaced, so it never reads the new
  // queue.
  stopThumbnails();
  m_queue = std::make_shared<PictureQueue>();
  m_lastCounts.reset();
  m_waiting.clear();
  m_thumbsStopped = false;
  m_newestName.clear();
  m_newestNumber = 0;
  m_found = 0;
  m_shown = 0;
  m_thumbs->clearThumbnails();
  m_thumbs->show();
  if (!m_decoder) m_decoder = std::make_unique<Worker<FeedCounts>>();
  m_decoder->start(
      [this, queue = m_queue](std::stop_token stop, const Worker<FeedCounts>::Post& post) {
        return makeThumbnails(*queue, stop, [this, &post](MadeThumbnail made) {
          // Each thumbnail is passed to post, and that is how it reaches thumbnailMade.
          post([this, made = std::move(made)] { thumbnailMade(made); });
        });
      },
      [this](FeedCounts counts) {
        m_lastCounts = counts;
        emit thumbnailsDone();
      });
  // On the scan's thread: only the queue, never the window.
  return [queue = m_queue](const CarvedFile& file) {
    queue->push({QString::fromStdString(file.name), QString::fromStdString(file.savedPath.string()), file.bytes});
  };
}

void CRawSearch::fileFound(const CarvedFile& file) {
  m_newestName = QString::fromStdString(file.name);
  m_newestNumber = file.number;
  ++m_found;
}

void CRawSearch::thumbnailMade(MadeThumbnail thumbnail) {
  // Once stopped, late thumbnails are dropped.
  if (m_thumbsStopped) return;
  if (clearingWindow() != nullptr) {
    m_waiting.push_back(std::move(thumbnail));
    return;
  }
  // When the list is full, this thumbnail and any that arrive during the clearing are held in
  // m_waiting. Afterwards they are fed back through thumbnailMade in order, so each is checked
  // against the limit again.
  if (m_thumbs->count() >= CThumbsListCtrl::kLimit) {
    clearedLabel()->show();
    m_waiting.push_back(std::move(thumbnail));
    runClearing(carve_texts::kClearingPreview, kind().clearedText, [this] { m_thumbs->clearThumbnails(); },
                [this] {
                  // The buffer is moved out and then emptied, because replaying it can fill
                  // m_waiting again if the list fills up once more.
                  auto waiting = std::move(m_waiting);
                  m_waiting.clear();
                  for (auto& made : waiting) thumbnailMade(std::move(made));
                });
    return;
  }
  showThumbnail(thumbnail);
}

void CRawSearch::showThumbnail(const MadeThumbnail& thumbnail) {
  m_thumbs->addThumbnail(thumbnail.image, thumbnail.name, thumbnail.savedPath, thumbnail.fallback);
  ++m_shown;
  emit thumbnailShown();
}

// Pictures found after Stop get no thumbnail; the window waits, disabled,
// for the scan to finish what was pending.
void CRawSearch::stopScanNow() {
  // Does nothing when no scan is running.
  if (!scanRunning()) return;
  CarveSearchWindow::stopScanNow();
  m_thumbsStopped = true;
  if (m_queue) m_queue->discard();
  if (m_decoder) m_decoder->requestStop();
  // The window stays disabled until scanEnded re-enables it.
  setEnabled(false);
}

void CRawSearch::stopThumbnails() {
  if (m_queue) m_queue->discard();
  // What the old run had not delivered goes with it, so that the worker
  // is free for the next run at once.
  if (m_decoder) {
    m_decoder->abandon();
    // The wait means the worker has ended before a new start or destruction goes ahead.
    m_decoder->waitUntilEnded();
  }
}

// On top of the base clearing, the thumbnails, the held-back ones and the worker are discarded,
// and the list is hidden.
void CRawSearch::clearResults() {
  CarveSearchWindow::clearResults();
  stopThumbnails();
  m_waiting.clear();
  m_thumbs->clearThumbnails();
  m_thumbs->hide();
}

void CRawSearch::openThumbnail(QListWidgetItem* item) {
  const QString path = CThumbsListCtrl::pathOf(item);
  // Items without a saved path are ignored.
  if (path.isEmpty()) return;
  openWithDesktop(path, this);
}

}  // namespace dravel::app
