// The commands of a search window and their guards, and the selection that
// Next takes from the drive tree.

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>

#include "CMsgStand.h"
#include "CRem_Media_Scan.h"
#include "FrameTexts.h"
#include "SearchFrame.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"

namespace dravel::app {

using controls::MessageService;

// Returns true, after telling the user to choose a drive first, when the current item is one of
// the grouping nodes (My Computer, Physical Drives, Logical Drives) or there is no item. Callers
// stop on true, because none of these gives a disk, volume or partition to scan.
bool SearchFrame::guardGroupNodeSelected() {
  const auto kind = m_driveView.kindOf(m_driveTree->currentItem());
  if (kind == DriveItemKind::MyComputer || kind == DriveItemKind::PhysicalDrives ||
      kind == DriveItemKind::LogicalDrives || kind == DriveItemKind::None) {
    MessageService::information(this, texts::kSelectDriveFirst);
    afterGuardMessage();
    return true;
  }
  return false;
}

// Next does nothing unless the window is still choosing a drive with no result shown, no tree fill
// and no partition search running; only then is the grouping-node guard asked, so its message
// appears only when Next could otherwise start.
void SearchFrame::next() {
  if (m_phase != Phase::DriveSelection || m_activity.resultCount != 0 || m_fillRunning ||
      m_activity.partitionSearchRunning)
    return;
  if (guardGroupNodeSelected()) return;
  startFromSelection();
}

void SearchFrame::startFromSelection() {}

// The drive records behind the selected item, as the scan start takes them.
void SearchFrame::takeDriveItem(const QTreeWidgetItem* item, DriveItemKind kind,
                                partitions::ScanStartInput& input) const {
  const auto* listing = m_driveView.listing();
  if (kind == DriveItemKind::Partition) {
    // partitionEntry fills input.diskNumber through the pointer, and the disk is then looked up
    // with that number; when either lookup fails, the input keeps only what was set before.
    const auto* entry = m_driveView.partitionEntry(item, &input.diskNumber);
    const auto* disk = listing != nullptr ? listing->table.disk(input.diskNumber) : nullptr;
    if (entry == nullptr || disk == nullptr) return;
    input.partitionFirst = entry->firstSector;
    input.partitionEnd = entry->endSector;
    // Partition names exist only for indexes 0 to kNamedPartitions - 1; an index of -1 or of
    // kNamedPartitions leaves fileSystemName unset rather than reading past the array.
    if (entry->index >= 0 && entry->index < partitions::kNamedPartitions)
      input.fileSystemName = disk->fileSystemNames[static_cast<std::size_t>(entry->index)];
  } else if (kind == DriveItemKind::Disk) {
    // The disk number comes from m_selectedDisk, which driveItemSelected sets when a disk item is
    // shown, not from the item passed in.
    input.diskNumber = m_selectedDisk;
    const auto* disk = listing != nullptr ? listing->table.disk(m_selectedDisk) : nullptr;
    // One name per partition, in order; with no listing or no such disk, the list stays empty.
    for (int i = 0; disk != nullptr && i < disk->partitionCount; ++i)
      input.diskFileSystems.push_back(disk->fileSystemNames[static_cast<std::size_t>(i)]);
  }
}

std::optional<partitions::ScanStart> SearchFrame::takeSelection(bool confirmWholeDisk, bool requireSupported) {
  auto* item = m_driveTree->currentItem();
  const auto kind = m_driveView.kindOf(item);
  // The whole-disk question is asked only for a disk item, and only when the caller wants it;
  // declining it returns nothing before any input is built.
  if (kind == DriveItemKind::Disk && confirmWholeDisk && CRem_Media_Scan(this).exec() != QDialog::Accepted)
    return std::nullopt;
  partitions::ScanStartInput input;
  input.driveKind = m_driveKind.toStdString();
  takeDriveItem(item, kind, input);
  if (const auto* volume = m_driveView.volumeRecord(item)) input.volume = *volume;
  // A pointer into the shown listing's state, read by selectionAtScanStart within this call.
  if (const auto* listing = m_driveView.listing()) input.listing = &listing->state;
  input.mode = m_mode;
  input.requireSupportedFileSystem = requireSupported;

  auto start = partitions::selectionAtScanStart(input);
  // Each refusal shows its own message, or the unsupported-file-system dialog, and every refusal
  // yields no start.
  if (!start) {
    switch (start.error()) {
      case partitions::ScanStartRefusal::EndSectorNotAfterStart:
        MessageService::information(this, QString::fromUtf8(partitions::kEndSectorMessage.data()));
        break;
      case partitions::ScanStartRefusal::UnsupportedFileSystem: CMsgStand(this).exec(); break;
      case partitions::ScanStartRefusal::DeviceGone:
        MessageService::information(this, QString::fromUtf8(partitions::kDeviceGoneMessage.data()));
        break;
    }
    return std::nullopt;
  }
  // Whether the medium is still there is the scan's first read, off this thread.
  return std::move(*start);
}

bool SearchFrame::startRun(const partitions::ScanStart&) { return false; }

void SearchFrame::abandonScan() {
  // The result is cleared before the phase changes; the selection's panel is shown again
  // afterwards, because the content columns had replaced it.
  clearResult();
  enterDriveSelectionPhase();
  driveItemSelected();  // the selection's panel, which the content columns replaced
}

void SearchFrame::back() {
  if (m_activity.scanRunning || m_activity.listingRunning) {
    MessageService::information(this, texts::kScanStillGoingBack);
    afterGuardMessage();
    return;
  }
  // Back from a later phase returns to drive selection and lists the drives again; only from drive
  // selection does it leave the window.
  if (m_phase != Phase::DriveSelection) {
    clearResult();
    enterDriveSelectionPhase();
    fillTree();
    return;
  }
  hide();
  emit returnedToMainWindow();
}

void SearchFrame::stop() {
  if (m_stopping) return;  // a stop is being handled
  // The flag is set before anything else, so a second Stop returns at once; finishStop clears it.
  m_stopping = true;
  raiseStop();
  // This wait cursor is popped once, in finishStop.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_progressGroup->hide();
  m_resultTree->setEnabled(false);
  // Queued even when no scan runs, so that Stop's handling never re-enters its caller.
  if (!stopScan()) QMetaObject::invokeMethod(this, &SearchFrame::finishStop, Qt::QueuedConnection);
}

bool SearchFrame::stopScan() { return false; }

void SearchFrame::finishStop() {
  // A finishStop with no stop pending does nothing, so a second queued call cannot pop the cursor
  // twice.
  if (!m_stopping) return;
  m_stopping = false;
  m_activity.scanRunning = false;
  if (m_phase == Phase::Scanning) enterResultsPhase();
  // The window stays disabled while a listing still runs.
  if (!m_activity.listingRunning) setEnabled(true);
  QApplication::restoreOverrideCursor();
  emit stopHandled();
}

void SearchFrame::save() {
  if (saveAllowed()) saveSelection();
}

bool SearchFrame::saveAllowed() {
  // No result is checked first: with no result and a scan running, the no-result message is the
  // one shown.
  if (m_activity.resultCount == 0) {
    MessageService::information(this, texts::kSaveNoResult);
  } else if (m_activity.scanRunning || m_activity.listingRunning) {
    MessageService::information(this, texts::kSaveScanRunning);
  } else {
    return true;
  }
  afterGuardMessage();
  return false;
}

// A message, help or about box enables what the running work had disabled.
void SearchFrame::afterGuardMessage() {
  if (m_activity.logLoaderRunning || m_activity.listingRunning) m_resultTree->setEnabled(false);
}

}  // namespace dravel::app
