// The drive tree of a search window: filled on a worker, the no-device
// step, and what selecting an item shows in the information list.

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <cstring>

#include "CNoDevice.h"
#include "FrameTexts.h"
#include "SearchFrame.h"

#include "LogWindowFlow.h"
#include "WaitWindow.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "platform/DeviceNamespace.h"
#include "platform/ReadOnlyFile.h"
#include "storage/InfoPanels.h"

namespace dravel::app {

using controls::MessageService;
namespace {

// Two columns: Name, fixed at 160 pixels, and Value, at the caller's width: 325 for disks and
// partitions, 250 for volumes.
QList<controls::ListColumn> nameValueColumns(int valueWidth) {
  return {{QStringLiteral("Name"), 160}, {QStringLiteral("Value"), valueWidth}};
}

// One chooser for every window, held in a function-local static; setImageChooser replaces it, and
// while it is empty the file dialog is used.
SearchFrame::ImageChooser& imageChooser() {
  static SearchFrame::ImageChooser installed;
  return installed;
}

QString chooseImageFile(QWidget* owner) {
  // An empty string means nothing was chosen, and callers stop on it.
  if (const auto& chooser = imageChooser()) return chooser(owner);
  return QFileDialog::getOpenFileName(owner, QStringLiteral("Attach Disk Image"), QString(),
                                      QStringLiteral("Disk images (*.img *.dd *.raw *.bin *.iso);;All files (*)"));
}

// The image becomes a disk of the device namespace; a file that cannot be
// read as one is refused, saying why, before the tree is filled again.
bool attachToDevices(QWidget* owner, const std::filesystem::path& image) {
  const auto file = platform::ReadOnlyFile::open(image);
  QString why;
  if (!file.isOpen()) {
    // The open error number is turned into the system's text for it.
    why = QString::fromLocal8Bit(std::strerror(file.openError()));
  } else if (!file.size()) {
    why = QStringLiteral("it is not a regular file");
  } else if (*file.size() < 512) {
    why = QStringLiteral("it holds less than one sector");
  }
  if (!why.isEmpty()) {
    MessageService::information(owner, texts::imageNotAttached(QString::fromStdString(image.string()), why));
    return false;
  }
  // The image is attached to the device namespace only after all three checks have passed.
  platform::currentDevices()->attachImage(image);
  return true;
}

// "/dev/sdb" or the image file: which real device "Disk1" is.
storage::InfoRow nodeRow(const DiskNode& node) {
  return {node.image ? "14. Disk Image :" : "14. Linux Device :", node.path};
}

}  // namespace

void SearchFrame::setImageChooser(ImageChooser chooser) { imageChooser() = std::move(chooser); }

void SearchFrame::startFill(const std::function<void(std::shared_ptr<DriveListingResult>)>& filled) {
  // m_fillRunning stays true until the done callback runs, and next, attachImage and
  // driveItemSelected check it before acting.
  m_fillRunning = true;
  const std::string modeName = storage::recoveryModeName(m_mode);
  // Every fill looks at the devices again: nothing tells the program of drives plugged in meanwhile.
  m_fillWorker.start(
      [devices = platform::currentDevices(), modeName](std::stop_token, const GuiPost&) {
        return listDrivesNow(devices, modeName, true);
      },
      [this, filled](std::shared_ptr<DriveListingResult> listing) {
        // The flag is cleared before the caller's callback runs, so that callback can start a new
        // fill, as the no-device retry does.
        m_fillRunning = false;
        filled(std::move(listing));
      });
}

void SearchFrame::fillTree() {
  // A fill asked for while one is running is dropped.
  if (m_fillWorker.busy()) return;
  WaitWindow::showWait(this, true);
  setEnabled(false);
  m_driveView.clear();
  m_resultTree->clear();
  m_list->clearRows();
  m_progressGroup->hide();
  // The last scan start is forgotten, since the drives it named are listed again.
  m_lastScanStart.reset();
  startFill([this](std::shared_ptr<DriveListingResult> listing) { applyFill(std::move(listing)); });
}

void SearchFrame::applyFill(std::shared_ptr<DriveListingResult> listing) {
  // The drive kind starts as Logical until an item is selected.
  m_driveKind = QStringLiteral("Logical");
  m_driveView.show(std::move(listing));
  setEnabled(true);
  m_driveTree->setFocus();
  WaitWindow::hideWait(this);
  const auto* result = m_driveView.listing();
  showDeviceProblems(result != nullptr ? result->problems : std::vector<std::string>{});
  // With no listing, or an empty one, the no-device dialog runs; Exit hides the window, and
  // nothing after this line happens.
  if (result == nullptr || result->empty()) {
    if (!runNoDeviceStep()) return;
  }
  // std::exchange empties the pending image, so its disk is selected once, after the fill that
  // follows its attachment.
  if (!m_pendingImage.empty()) selectDiskOf(std::exchange(m_pendingImage, {}));
  emit driveTreeFilled();
  // A log waiting for the drives: it is loaded instead of searching them.
  if (!m_log->openPath.isEmpty()) {
    startLogLoad(std::exchange(m_log->openPath, {}));
    return;
  }
  searchAfterFill();
}

bool SearchFrame::runNoDeviceStep() {
  raise();
  CNoDevice dialog(this);
  // The dialog lives on this stack frame, but a retried fill ends later; the QPointer is null once
  // the dialog is gone, and the fill's callback then returns.
  const QPointer<CNoDevice> shown(&dialog);
  dialog.retryLater = [this, shown] {
    startFill([this, shown](std::shared_ptr<DriveListingResult> listing) {
      if (shown.isNull()) return;  // Exit came first
      // Only a listing whose Logical Drives node has children counts as found; one without logical
      // drives hides the list and leaves the dialog showing.
      const bool found = listing && listing->tree.childCount(listing->tree.logicalDrives()) != 0;
      if (found) {
        showDeviceProblems(listing->problems);
        m_driveView.show(std::move(listing));
        m_list->show();
      } else {
        m_list->hide();
      }
      shown->retryEnded(found);
    });
  };
  // Returns false when the user cancels or the image is refused; otherwise the image becomes
  // pending and the drives are listed again through the dialog's retry.
  dialog.attachImage = [this, shown] {
    const QString chosen = chooseImageFile(shown);
    if (chosen.isEmpty() || !attachToDevices(shown, chosen.toStdString())) return false;
    m_pendingImage = chosen.toStdString();
    shown->retryLater();
    return true;
  };
  // An accepted dialog lets applyFill go on with the listing that a retry has shown.
  if (dialog.exec() == QDialog::Accepted) return true;
  // Exit: the window ends and the main window comes back.
  hide();
  emit returnedToMainWindow();
  return false;
}

// A drive the user expects may be missing for a reason they can mend
// (permissions, an image path); say which instead of leaving it out silently.
void SearchFrame::showDeviceProblems(const std::vector<std::string>& problems) {
  QStringList lines;
  for (const auto& problem : problems) lines << QString::fromStdString(problem);
  m_problems->setText(QStringLiteral("Not listed: ") + lines.join(QStringLiteral("; ")));
  // The line is hidden when there is nothing to report.
  m_problems->setVisible(!lines.isEmpty());
}

void SearchFrame::attachImage() {
  // An image can be attached only while choosing a drive, with no fill running and no result
  // shown.
  if (m_phase != Phase::DriveSelection || m_fillRunning || m_activity.resultCount != 0) return;
  const QString chosen = chooseImageFile(this);
  if (chosen.isEmpty()) return;
  const std::filesystem::path image = chosen.toStdString();
  if (!attachToDevices(this, image)) return;
  // applyFill selects this image's disk once the refill is done.
  m_pendingImage = image;
  fillTree();
}

// The disk item an image became, selected and shown; nothing when it is not listed.
void SearchFrame::selectDiskOf(const std::filesystem::path& image) {
  const auto* listing = m_driveView.listing();
  auto* node = m_driveView.physicalNode();
  if (listing == nullptr || node == nullptr) return;
  std::error_code ec;
  // The listing's image paths are compared as absolute paths.
  const auto wanted = std::filesystem::absolute(image, ec).string();
  for (int i = 0; i < node->childCount(); ++i) {
    const auto* disk = m_driveView.diskRecord(node->child(i));
    const auto found = disk != nullptr ? listing->nodes.find(disk->diskNumber) : listing->nodes.end();
    // A child matches only if its listing node is an image with exactly that path; the first match
    // is selected and scrolled to.
    if (found == listing->nodes.end() || !found->second.image || found->second.path != wanted) continue;
    m_driveTree->setCurrentItem(node->child(i));
    m_driveTree->scrollToItem(node->child(i));
    return;
  }
}

void SearchFrame::refreshTree() {
  const auto& a = m_activity;
  // Refresh is refused while a result is shown or any scan, log load, listing or partition search
  // runs, because refilling clears the tree and the result list.
  if (a.resultCount != 0 || a.scanRunning || a.logLoaderRunning || a.listingRunning || a.partitionSearchRunning) {
    MessageService::information(this, texts::kRefreshInProgress);
    afterGuardMessage();
    return;
  }
  fillTree();
}

void SearchFrame::driveItemSelected() {
  // Selections are ignored outside drive selection and while a scan or a fill runs, so the panel
  // is not rebuilt under them.
  if (m_phase != Phase::DriveSelection || m_activity.scanRunning || m_fillRunning) return;
  auto* item = m_driveTree->currentItem();
  const auto kind = m_driveView.kindOf(item);
  switch (kind) {
    case DriveItemKind::None: return;
    case DriveItemKind::MyComputer:
      m_driveKind = QString::fromUtf8(partitions::drive_kind::kMyComputer.data());
      hideInfoList(QStringLiteral("My Computer"));
      break;
    case DriveItemKind::LogicalDrives:
      m_driveKind = QString::fromUtf8(partitions::drive_kind::kLogicalDrives.data());
      hideInfoList(QStringLiteral("Logical Drives"));
      break;
    case DriveItemKind::PhysicalDrives:
      m_driveKind = QString::fromUtf8(partitions::drive_kind::kPhysicalDrives.data());
      // Physical Drives lists every disk in the information list instead of hiding it.
      showDiskList();
      break;
    case DriveItemKind::Disk:
      if (const auto* disk = m_driveView.diskRecord(item)) {
        m_driveKind = QStringLiteral("Hard Disk");
        m_selectedDisk = disk->diskNumber;
        setNameValueColumns(325);
        auto rows = storage::physicalDiskPanel(*disk);
        const auto* listing = m_driveView.listing();
        // A 14th row names the Linux device or image behind the disk, when the listing has a node
        // for its number.
        if (const auto node = listing->nodes.find(disk->diskNumber); node != listing->nodes.end())
          rows.push_back(nodeRow(node->second));
        showInfoRows(rows);
      }
      break;
    case DriveItemKind::Volume:
      if (const auto* volume = m_driveView.volumeRecord(item)) {
        m_driveKind = QStringLiteral("Logical");
        setNameValueColumns(250);
        showInfoRows(storage::logicalDrivePanel(*volume));
      }
      break;
    case DriveItemKind::Recognised:
      // The window that lists them shows their panel.
      m_driveKind = QString::fromUtf8(partitions::drive_kind::kRecognised.data());
      break;
    case DriveItemKind::Partition: {
      // Stays -1 unless partitionEntry finds the partition and fills it.
      int diskNumber = -1;
      if (const auto* entry = m_driveView.partitionEntry(item, &diskNumber)) {
        m_driveKind = QStringLiteral("part");
        setNameValueColumns(325);
        showInfoRows(storage::partitionPanel(item->text(0).toStdString(), entry->index, diskNumber,
                                             storage::recoveryModeName(m_mode), entry->firstSector,
                                             entry->endSector));
      }
      break;
    }
  }
  // Grouping nodes have already set their heading through hideInfoList or showDiskList; only these
  // kinds take the item's own text.
  if (kind == DriveItemKind::Disk || kind == DriveItemKind::Volume || kind == DriveItemKind::Partition ||
      kind == DriveItemKind::Recognised)
    m_heading->setText(item->text(0));
  drivePanelShown(kind, item);
}

void SearchFrame::setNameValueColumns(int valueWidth) { m_list->setColumns(nameValueColumns(valueWidth)); }

void SearchFrame::showInfoRows(const std::vector<storage::InfoRow>& rows) {
  m_list->clearRows();
  for (const auto& row : rows)
    m_list->appendRow({QString::fromStdString(row.label), QString::fromStdString(row.value)});
  m_list->show();
}

void SearchFrame::showDiskList() {
  // The No. column is given a width of 0.
  m_list->setColumns({{QStringLiteral("No."), 0},
                      {QStringLiteral("Disk number"), 80},
                      {QStringLiteral("Name"), 180},
                      {QStringLiteral("Value"), 180}});
  auto* node = m_driveView.physicalNode();
  for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
    const auto* disk = m_driveView.diskRecord(node->child(i));
    if (disk == nullptr) continue;
    // Numbers follow the child's position, so a child with no disk record leaves a gap: if the
    // first child has none, the first row is numbered 2.
    m_list->appendRow({QString::number(i + 1), QString::fromStdString(disk->diskName),
                       QString::fromStdString(disk->model), QString::fromStdString(disk->sizeAndClass)});
  }
  m_heading->setText(QStringLiteral("Physical Drives"));
  m_list->show();
}

void SearchFrame::hideInfoList(const QString& headingText) {
  m_list->clearRows();
  m_list->hide();
  m_heading->setText(headingText);
}

// Reads the first two columns of the information list back as label and value rows.
std::vector<storage::InfoRow> SearchFrame::panelRows() const {
  std::vector<storage::InfoRow> rows;
  for (int i = 0; i < m_list->rowCount(); ++i)
    rows.push_back({m_list->cellText(i, 0).toStdString(), m_list->cellText(i, 1).toStdString()});
  return rows;
}

void SearchFrame::drivePanelShown(DriveItemKind, const QTreeWidgetItem*) {}

}  // namespace dravel::app
