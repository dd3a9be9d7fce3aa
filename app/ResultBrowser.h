#pragma once
// Browsing a scan's result in a search window: selecting a folder of the
// result tree lists its content on a worker, and expanding a folder for the
// first time names its child folders on the same worker, so that no device
// is read on the GUI thread. A listing that takes longer than a moment
// shows the populating window and disables the search window until it
// ends; a short one does neither, so the focus stays where it was. The
// window hands in where listings come from once its result is shown.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "ContentListView.h"
#include "ListingBatches.h"
#include "Worker.h"

class QTreeWidgetItem;

namespace dravel::app {

class CPopulate;
class ResultTreeView;
class SearchFrame;

class ResultBrowser : public QObject {
  Q_OBJECT
 public:
  // What a result is listed from; both run on the listing worker.
  struct Source {
    std::function<void(results::NodeId, std::stop_token, basic::ListingSink*)> expand;
    std::function<bool(results::NodeId, std::stop_token, basic::ListingSink&)> list;
  };

  // How long a listing runs before the populating window shows.
  static constexpr int kPopulateDelayMs = 300;

  ResultBrowser(SearchFrame& frame, ResultTreeView& view);
  ~ResultBrowser() override;

  // A new scan starts: nothing to list, nothing listed, the list and the
  // count line empty, the list in the listing's order.
  void reset();
  // The result is shown: listings come from `source`. What the window has
  // to tell about the result (a message, the nothing-found advice) waits
  // for the end of the first listing, when the window is enabled again.
  void resultReady(Source source, std::function<void()> afterFirstListing);

  // Cancels a running listing and waits for it (the window is going).
  void shutdown();

  // Null until a listing has run long enough to show it.
  [[nodiscard]] CPopulate* populatingWindow() const { return m_populate.get(); }
  // The rows the content list shows, in the listing's order.
  [[nodiscard]] const std::vector<results::ContentRow>& rows() const { return m_rows; }
  [[nodiscard]] results::NodeId listedNode() const { return m_listed; }
  // The row an item of the content list shows; nullptr for anything else.
  [[nodiscard]] const results::ContentRow* rowOf(const QTreeWidgetItem* item) const;
  [[nodiscard]] ContentListView& listView() { return m_listView; }

 signals:
  void listingStarted(results::NodeId node);
  // After the populating window closed and the window was enabled again
  // (and after what the window told about the result).
  void listingFinished(bool complete);
  // An expansion has named the folder's children.
  void expansionFinished(results::NodeId node);

 private:
  enum class Job { None, Listing, Expansion };

  void selectionChanged(QTreeWidgetItem* current);
  void keepListedItemSelected();
  void itemExpanded(QTreeWidgetItem* item);
  void startListing(QTreeWidgetItem* item);
  void startExpansion(results::NodeId node);
  void startNext();
  void showPopulating();
  void clearListing();
  void applyBatch(const ListingBatch& batch);
  void listingEnded(bool complete);
  void showCounts();
  [[nodiscard]] BatchingSink::Deliver batchReceiver();

  SearchFrame& m_frame;
  ResultTreeView& m_view;
  ContentListView m_listView;
  std::unique_ptr<CPopulate> m_populate;
  Source m_source;
  std::function<void()> m_afterFirstListing;
  results::NodeId m_listed = results::kNoNode;  // whose content the list shows
  std::uint64_t m_folderCount = 0;
  std::uint64_t m_fileCount = 0;
  std::vector<results::ContentRow> m_rows;
  Job m_job = Job::None;
  std::vector<results::NodeId> m_pendingExpansions;  // asked for while the worker was busy
  std::optional<results::NodeId> m_pendingListing;
  QTimer m_populateDelay;
  bool m_populating = false;         // the populating window shows and the window is disabled
  QPointer<QWidget> m_focusBefore;   // given the focus back when the window is enabled again
  // Last: it goes first, so that nothing it posted outlives what it reports to.
  Worker<bool> m_worker;
};

}  // namespace dravel::app
