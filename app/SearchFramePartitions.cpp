// The search for deleted or missing partitions in a search window: the
// "Search More Partitions" command, the search of the disks without
// partitions after the tree fill, the automatic start before a scan, Stop
// with its question, the green items and the result messages. The searching
// runs on the window's partition worker; nothing here reads a device.

#include <QPushButton>

#include "FrameTexts.h"
#include "PartitionSearchStatus.h"
#include "SearchFrame.h"
#include "common/Text.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "partitions/FileSystemRecognition.h"
#include "partitions/PartitionWalk.h"
#include "storage/InfoPanels.h"

namespace dravel::app {

using controls::MessageService;

namespace {

// The physical disk panel's "4. Capacity(size) :".
constexpr std::size_t kCapacityRow = 3;
const QString kDiskWord = QStringLiteral("Disk");

// The scan goes on over the partition found instead of the whole disk.
void retarget(partitions::SelectionRecord& record, const partitions::FoundPartition& found) {
  record.fileSystemName = std::string(fileSystemName(found.kind));
  record.firstSector = found.firstSector;
  // Nothing past the medium: the whole-disk range already ends there.
  record.endSector = std::min(found.endSector, record.endSector);
  record.firstSectorCopy = record.firstSector;
  record.endSectorCopy = record.endSector;
  record.endByteOffset = record.endSector * 512;
}

}  // namespace

void SearchFrame::searchMorePartitions() {
  const auto& a = m_activity;
  if (m_fillRunning || a.partitionSearchRunning || a.logLoaderRunning || a.listingRunning || a.scanRunning) return;
  if (m_phase != Phase::DriveSelection) return;
  auto* item = m_driveTree->currentItem();
  const auto* disk = m_driveView.diskRecord(item);
  if (m_driveKind != QString::fromUtf8(partitions::drive_kind::kHardDisk.data()) || disk == nullptr) {
    searchMoreOnOtherSelection();
    return;
  }
  if (partitions::panelValue(panelRows(), kCapacityRow).empty()) {
    MessageService::information(this, texts::noStorageInDisk(storage::diskNumberFromItemText(item->text(0).toStdString())));
    afterGuardMessage();
    return;
  }
  m_partitionQueue.clear();
  searchDisk(item);
}

void SearchFrame::searchMoreOnOtherSelection() {
  MessageService::information(this, texts::kSelectDiskToSearch);
  selectPhysicalDrivesNode();
}

void SearchFrame::selectPhysicalDrivesNode() {
  if (auto* node = m_driveView.physicalNode()) m_driveTree->setCurrentItem(node);
}

bool SearchFrame::runPartitionJob(Worker<PartitionJobEnd>::Job job, std::function<void(PartitionJobEnd)> finish) {
  if (m_activity.partitionSearchRunning) return false;
  // A job started from the end of the previous one: that one has returned,
  // its thread may still be on its way out.
  m_partitionWorker.waitUntilEnded();
  m_activity.partitionSearchRunning = true;
  showPartitionSearchBusy(true);
  return m_partitionWorker.start(std::move(job), [this, finish = std::move(finish)](PartitionJobEnd end) {
    auto complete = [this, finish, end] {
      showPartitionSearchBusy(false);
      m_activity.partitionSearchRunning = false;
      finish(end);
      emit partitionSearchFinished();
    };
    // The question must be answered before the end is shown; an answer then
    // has nothing left to stop.
    if (m_stopQuestionOpen) {
      m_deferredPartitionEnd = std::move(complete);
    } else {
      complete();
    }
  });
}

void SearchFrame::showPartitionSearchBusy(bool busy) {
  if (busy) m_partitionStatus->begin();
  m_partitionStatus->setVisible(busy);
  m_stopSearching->setVisible(busy);
  m_stopSearching->setEnabled(busy);
  m_searchMore->setVisible(!busy);
  m_searchMore->setEnabled(!busy);
  m_driveTree->setEnabled(!busy);
  for (auto* button : {m_refresh, m_save, m_loadLog, m_saveLog, m_back, m_next}) button->setEnabled(!busy);
  if (busy) m_stopSearching->setFocus();
}

void SearchFrame::stopSearchingPartitions() {
  if (m_fillRunning || !m_activity.partitionSearchRunning || m_stopQuestionOpen) return;
  m_stopQuestionOpen = true;
  const bool stop = MessageService::question(this, texts::kStopSearchingPartitionQuestion);
  m_stopQuestionOpen = false;
  if (stop) {
    m_partitionQueue.clear();
    m_partitionWorker.requestStop();
  }
  if (m_deferredPartitionEnd) std::exchange(m_deferredPartitionEnd, {})();
}

// ---- the standard search of one disk -------------------------------------

void SearchFrame::searchDisk(QTreeWidgetItem* diskItem) {
  const auto* disk = m_driveView.diskRecord(diskItem);
  const auto* listing = m_driveView.listing();
  if (disk == nullptr || listing == nullptr) return;
  m_searchDisk = diskItem;
  m_partitionsFound = 0;
  auto job = [input = diskSearchInput(*disk, listing->table), status = m_partitionStatus, this](
                 std::stop_token stop, const Worker<PartitionJobEnd>::Post& post) {
    auto progress = progressOn(status, post);
    return runDiskSearch(input, std::move(stop), progress, [this, post](const partitions::FoundPartition& found) {
      post([this, found] { partitionFound(found); });
    });
  };
  runPartitionJob(std::move(job), [this](const PartitionJobEnd& end) { diskSearchEnded(end); });
}

void SearchFrame::partitionFound(const partitions::FoundPartition& found) {
  auto* item = m_driveView.addFoundPartition(m_searchDisk, found);
  if (item == nullptr) return;
  ++m_partitionsFound;
  m_driveTree->setCurrentItem(item);
  m_driveTree->scrollToItem(item);
}

void SearchFrame::diskSearchEnded(const PartitionJobEnd& end) {
  const auto* disk = m_driveView.diskRecord(m_searchDisk);
  if (disk == nullptr) return;
  partitionSearchRestored(disk->diskNumber);
  if (end.end == ScanEnd::DeviceUnavailable) {
    MessageService::information(this, QString::fromUtf8(partitions::kDeviceGoneMessage.data()));
  } else {
    showDiskAfterSearch(m_searchDisk);
    // Stop ends a disk's search without its message.
    if (end.end != ScanEnd::Stopped) {
      const QString id = QString::number(disk->diskNumber);
      MessageService::information(this, m_partitionsFound > 0
                                            ? texts::foundMorePartitions(m_partitionsFound, kDiskWord, id)
                                            : texts::noMorePartitions(kDiskWord, id));
    }
  }
  searchNextQueued();
}

// The disk's first partition, or the whole disk offered as one partition.
void SearchFrame::showDiskAfterSearch(QTreeWidgetItem* diskItem) {
  if (diskItem->childCount() > 0) {
    m_driveTree->setCurrentItem(diskItem->child(0));
    return;
  }
  const auto* disk = m_driveView.diskRecord(diskItem);
  m_driveTree->setCurrentItem(diskItem);
  const std::uint64_t end = disk->mediumEndSector();
  const std::string guess = partitions::guessFileSystemBySize(0, end);
  const std::string type = guess == "Unknown" ? texts::kUnknownPartition.toStdString()
                                               : partitions::partitionItemText(0, guess);
  showInfoRows(storage::partitionPanel(type, 0, disk->diskNumber, storage::recoveryModeName(m_mode), 0, end));
  ++m_partitionsFound;
}

// ---- the search after the tree fill ---------------------------------------

// Every removable disk that shows no partition, one after the other, as if
// each had been selected and searched.
void SearchFrame::searchAfterFill() {
  const auto* listing = m_driveView.listing();
  if (listing == nullptr || !isVisible()) return;
  if (m_mode != storage::RecoveryMode::Basic && m_mode != storage::RecoveryMode::Deep) return;
  m_partitionQueue.clear();
  for (const auto& request : listing->state.partitionSearchQueue) {
    const auto* item = m_driveView.itemOf(request.diskItem);
    if (item != nullptr && item->parent() == m_driveView.physicalNode() && item->childCount() == 0 &&
        item->text(0).contains(QStringLiteral("Removable Media"))) {
      m_partitionQueue.push_back(request.diskItem);
    }
  }
  searchNextQueued();
}

void SearchFrame::searchNextQueued() {
  while (!m_partitionQueue.empty()) {
    auto* item = m_driveView.itemOf(m_partitionQueue.front());
    m_partitionQueue.pop_front();
    if (item == nullptr) continue;
    m_driveTree->setCurrentItem(item);
    searchDisk(item);
    return;
  }
}

// ---- the automatic start ---------------------------------------------------

void SearchFrame::proceedAfterAutomaticSearch(partitions::ScanStart start,
                                              std::function<void(partitions::ScanStart)> proceed) {
  auto* item = m_driveTree->currentItem();
  const auto* disk = m_driveView.diskRecord(item);
  const auto* listing = m_driveView.listing();
  if (disk == nullptr || listing == nullptr || item->childCount() != 0 || start.record.fileSystemName != "NTFS") {
    proceed(std::move(start));
    return;
  }
  const partitions::PartitionRange range{start.record.firstSector, start.record.endSector};
  auto job = [input = diskSearchInput(*disk, listing->table), range, status = m_partitionStatus](
                 std::stop_token stop, const Worker<PartitionJobEnd>::Post& post) {
    auto progress = progressOn(status, post);
    return runAutomaticSearch(input, range, std::move(stop), progress);
  };
  runPartitionJob(std::move(job), [start = std::move(start), proceed = std::move(proceed)](PartitionJobEnd end) mutable {
    if (end.target) retarget(start.record, *end.target);
    proceed(std::move(start));
  });
}

}  // namespace dravel::app
