/*
 * Lists the content of the folder selected in the result tree and applies folder changes for
 * expanded nodes, one job at a time on m_worker. A listing goes ahead of queued expansions. Both
 * deliver batches to applyBatch, which updates tree folders and appends rows to the content list
 * and m_rows. The frame's activity flags decide whether a selection lists, is reverted or is
 * cleared. A listing that runs past the populate delay shows a cancellable populating window.
 */
#include "ResultBrowser.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "CPopulate.h"
#include "ContentListRows.h"
#include "ResultTreeView.h"
#include "SearchFrame.h"
#include "controls/CTreeClass.h"

namespace dravel::app {

ResultBrowser::ResultBrowser(SearchFrame& frame, ResultTreeView& view)
    : m_frame(frame), m_view(view), m_listView(*frame.infoList(), frame.listBar()) {
  auto* tree = m_view.tree();
  connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { selectionChanged(current); });
  connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { itemExpanded(item); });
  connect(&m_listView, &ContentListView::headerClicked, this, [this](int column) {
    // Header clicks sort only once results are shown (Phase::Results) and are ignored otherwise.
    if (m_frame.phase() == Phase::Results) m_listView.sortBy(column);
  });
  m_populateDelay.setSingleShot(true);
  m_populateDelay.setInterval(kPopulateDelayMs);
  connect(&m_populateDelay, &QTimer::timeout, this, &ResultBrowser::showPopulating);
}

ResultBrowser::~ResultBrowser() { shutdown(); }

void ResultBrowser::reset() {
  shutdown();
  m_source = {};
  m_afterFirstListing = nullptr;
  clearListing();
  m_listView.reset();
  m_frame.countLine()->clear();
}

void ResultBrowser::resultReady(Source source, std::function<void()> afterFirstListing) {
  m_source = std::move(source);
  m_afterFirstListing = std::move(afterFirstListing);
  m_listed = results::kNoNode;
}

void ResultBrowser::shutdown() {
  // Read before the state below is cleared. Only a listing, running or queued, sets the listing
  // flag and may have shown the populating window, so an expansion alone leaves them.
  const bool wasListing = m_job == Job::Listing || m_pendingListing.has_value();
  // The queues are emptied first: if the ended job's callback still runs, startNext finds nothing.
  m_pendingExpansions.clear();
  m_pendingListing.reset();
  m_worker.abandon();
  m_worker.waitUntilEnded();
  m_job = Job::None;
  m_populateDelay.stop();
  if (!wasListing) return;
  m_frame.activity().listingRunning = false;
  if (m_populating) {
    m_populating = false;
    m_populate->hide();
    QApplication::restoreOverrideCursor();
  }
}

// ---- the result tree's notifications ------------------------------------

void ResultBrowser::selectionChanged(QTreeWidgetItem* current) {
  auto& activity = m_frame.activity();
  // While the tree is being filled or a partition search runs, a selection changes nothing.
  if (m_frame.fillRunning() || activity.partitionSearchRunning) return;
  if (activity.listingRunning) {
    keepListedItemSelected();
    return;
  }
  auto* tree = m_view.tree();
  if (activity.scanRunning) {
    // Blocked signals keep the clearing from calling back into selectionChanged.
    const QSignalBlocker quiet(tree);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    return;
  }
  if (current == nullptr || !m_source.list || activity.resultCount == 0) return;
  // Reselecting the root that is already listed does nothing, while any other item is listed
  // again.
  if (m_view.isRoot(current) && m_listed == ResultTreeView::nodeOf(current)) return;
  startListing(current);
}

// A click that arrives while a listing runs changes nothing, the selection included.
void ResultBrowser::keepListedItemSelected() {
  auto* tree = m_view.tree();
  const QSignalBlocker quiet(tree);
  tree->setCurrentItem(m_view.itemOf(m_listed));
}

void ResultBrowser::itemExpanded(QTreeWidgetItem* item) {
  if (!m_source.expand || m_frame.activity().scanRunning) return;
  startExpansion(ResultTreeView::nodeOf(item));
}

// ---- the worker's jobs ----------------------------------------------------

BatchingSink::Deliver ResultBrowser::batchReceiver() {
  return [this](const ListingBatch& batch) { applyBatch(batch); };
}

void ResultBrowser::startListing(QTreeWidgetItem* item) {
  m_frame.activity().listingRunning = true;
  // Clearing resets m_listed, so m_listed is set only after it.
  clearListing();
  auto* tree = m_view.tree();
  m_frame.currentFolderPath()->setText(tree->itemPath(item));
  m_listed = ResultTreeView::nodeOf(item);
  if (m_view.isRoot(item)) {
    tree->scrollToItem(item);
    tree->horizontalScrollBar()->setValue(0);
  }
  // A listing that ends before kPopulateDelayMs stops the timer, and the populating window never
  // shows.
  m_populateDelay.start();
  emit listingStarted(m_listed);
  // An expansion still names folders: the listing follows it.
  m_pendingListing = m_listed;
  // When the worker is busy, the running job's end callback calls startNext, which picks this up.
  // A later listing that has not started yet replaces this one.
  if (!m_worker.busy()) startNext();
}

void ResultBrowser::startExpansion(results::NodeId node) {
  // Queued nodes are kept once, so expanding the same folder twice before its job runs expands it
  // once.
  if (std::find(m_pendingExpansions.begin(), m_pendingExpansions.end(), node) == m_pendingExpansions.end())
    m_pendingExpansions.push_back(node);
  if (!m_worker.busy()) startNext();
}

// The listing the user waits for first, then the expansions in their order.
void ResultBrowser::startNext() {
  if (m_pendingListing) {
    const results::NodeId node = *std::exchange(m_pendingListing, std::nullopt);
    m_job = Job::Listing;
    m_worker.start(
        [list = m_source.list, node, deliver = batchReceiver()](std::stop_token stop, const GuiPost& post) {
          BatchingSink sink(post, deliver);
          bool complete = false;
          // On an exception, complete stays false and the batches already delivered stay listed.
          try {
            complete = list(node, stop, sink);
          } catch (const std::exception&) {
            // What was listed stays; the window must not go with the thread.
          }
          // Sends what the sink still holds before the job's end is reported.
          sink.flush();
          return complete;
        },
        [this](bool complete) {
          m_job = Job::None;
          listingEnded(complete);
          // Queued expansions run only after the listing has ended.
          startNext();
        });
    return;
  }
  if (m_pendingExpansions.empty()) return;
  const results::NodeId node = m_pendingExpansions.front();
  m_pendingExpansions.erase(m_pendingExpansions.begin());
  m_job = Job::Expansion;
  m_worker.start(
      [expand = m_source.expand, node, deliver = batchReceiver()](std::stop_token stop, const GuiPost& post) {
        BatchingSink sink(post, deliver);
        try {
          expand(node, stop, &sink);
        } catch (const std::exception&) {
          // The folders keep the names they had.
        }
        sink.flush();
        // An expansion always reports success. Its end callback ignores the value and emits
        // expansionFinished even after an exception.
        return true;
      },
      [this, node](bool) {
        m_job = Job::None;
        emit expansionFinished(node);
        startNext();
      });
}

// ---- a listing ----------------------------------------------------------

// The listing has run for a while: from here the user sees that it works,
// and may cancel it.
void ResultBrowser::showPopulating() {
  if (!m_frame.activity().listingRunning || m_populating) return;
  m_populating = true;
  // Remembered so that listingEnded can give the focus back.
  m_focusBefore = QApplication::focusWidget();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!m_populate) {
    m_populate = std::make_unique<CPopulate>();
    connect(m_populate.get(), &CPopulate::cancelRequested, this, [this] {
      // Cancel stops only a listing, never an expansion that is running.
      if (m_job == Job::Listing) m_worker.requestStop();
    });
  }
  m_frame.setEnabled(false);
  m_populate->showOver(&m_frame);
}

void ResultBrowser::clearListing() {
  m_rows.clear();
  m_folderCount = 0;
  m_fileCount = 0;
  m_listed = results::kNoNode;
  m_frame.infoList()->clearRows();
  m_frame.currentFolderPath()->clear();
  m_listView.cleared();
}

void ResultBrowser::applyBatch(const ListingBatch& batch) {
  for (const auto& change : batch.changes) m_view.folderChanged(change.node, change.name, change.deleted);
  if (batch.rows.empty()) return;
  // The first new index is the old row count, so m_rows is extended afterwards. With 500 rows
  // listed, a batch of 20 gets indexes 500 to 519, which rowOf then finds.
  m_listView.added(appendContentRows(*m_frame.infoList(), batch.rows, m_rows.size()));
  for (const auto& row : batch.rows) ++(row.folder ? m_folderCount : m_fileCount);
  m_rows.insert(m_rows.end(), batch.rows.begin(), batch.rows.end());
  showCounts();
}

void ResultBrowser::listingEnded(bool complete) {
  m_populateDelay.stop();
  m_frame.activity().listingRunning = false;
  if (m_populating) {
    m_populating = false;
    m_populate->hide();
    QApplication::restoreOverrideCursor();
    m_frame.activateWindow();  // the populating window had taken it
  }
  m_frame.setEnabled(true);
  m_view.tree()->setEnabled(true);
  // Disabling the window took the focus away; the user left it there.
  if (m_focusBefore) m_focusBefore->setFocus();
  m_focusBefore.clear();
  showCounts();
  m_listView.listingEnded();
  // Called once, because exchange leaves the callback empty for later listings.
  if (auto tell = std::exchange(m_afterFirstListing, nullptr)) tell();
  emit listingFinished(complete);
}

const results::ContentRow* ResultBrowser::rowOf(const QTreeWidgetItem* item) const {
  const auto index = contentRowIndex(item);
  // Null for an item without an index, for an index past the rows (e.g. after a new listing
  // cleared them) or for an item of another tree.
  if (!index || *index >= m_rows.size() || item->treeWidget() != m_frame.infoList()) return nullptr;
  return &m_rows[*index];
}

void ResultBrowser::showCounts() {
  m_frame.countLine()->setText(QString::fromStdString(results::countLine(m_folderCount, m_fileCount)));
}

}  // namespace dravel::app
