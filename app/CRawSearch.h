#pragma once
// The Photo Search window: the carving engine over the Photo databases
// (every type they name, numbered in one sequence per pass: GNDR00001.JPG,
// THDR00001.CR2), each picture written below the destination and shown as a
// thumbnail while the scan runs. The thumbnails are made from the bytes the
// engine kept, on a worker of their own, so the scan never waits for them.

#include <QPointer>
#include <memory>
#include <vector>

#include "CarveSearchWindow.h"
#include "ThumbnailFeed.h"

namespace dravel::controls {
class CThumbsListCtrl;
}

namespace dravel::app {

class CRawSearch : public CarveSearchWindow {
  Q_OBJECT
 public:
  explicit CRawSearch(QWidget* parent = nullptr);
  // Stops the thumbnails before the scan (the base) is stopped.
  ~CRawSearch() override;

  [[nodiscard]] controls::CThumbsListCtrl* thumbsList() const { return m_thumbs; }
  // The name and number of the newest picture found ("" and 0 before the first).
  [[nodiscard]] QString newestName() const { return m_newestName; }
  [[nodiscard]] std::uint64_t newestNumber() const { return m_newestNumber; }
  // Pictures found since the scan started, thumbnails shown since it started.
  [[nodiscard]] std::uint64_t picturesFound() const { return m_found; }
  [[nodiscard]] std::uint64_t thumbnailsShown() const { return m_shown; }
  // How the last scan's thumbnails went (complete once thumbnailsDone came).
  [[nodiscard]] FeedCounts feedCounts() const;
  [[nodiscard]] bool thumbnailsRunning() const;

  void stopScanNow() override;

 signals:
  // A thumbnail was added to the list (after the 2000 rule when it applied).
  void thumbnailShown();
  // Every picture of the scan has its thumbnail (or the scan was stopped).
  void thumbnailsDone();

 protected:
  [[nodiscard]] bool choosesTypes() const override { return false; }
  std::function<void(const signature::CarvedFile&)> prepareScan(signature::CarveRequest& request) override;
  void fileFound(const signature::CarvedFile& file) override;
  [[nodiscard]] QString passLineText(signature::CarvePass pass) const override;
  void clearResults() override;

 private:
  void thumbnailMade(MadeThumbnail thumbnail);
  void showThumbnail(const MadeThumbnail& thumbnail);
  void stopThumbnails();
  void openThumbnail(QListWidgetItem* item);

  controls::CThumbsListCtrl* m_thumbs = nullptr;
  std::shared_ptr<PictureQueue> m_queue;
  std::unique_ptr<Worker<FeedCounts>> m_decoder;
  std::optional<FeedCounts> m_lastCounts;
  std::vector<MadeThumbnail> m_waiting;  // made while the list is being cleared
  bool m_thumbsStopped = false;
  QString m_newestName;
  std::uint64_t m_newestNumber = 0;
  std::uint64_t m_found = 0;
  std::uint64_t m_shown = 0;
};

}  // namespace dravel::app
