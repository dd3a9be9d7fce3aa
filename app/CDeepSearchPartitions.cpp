// The Deep Search's partition search: a disk is searched as in every window;
// a logical drive is read whole for the boot sectors of the volumes it held
// before, which appear under it as "Recognised" items.

#include <QComboBox>

#include "CDeepSearch.h"
#include "FrameTexts.h"
#include "PartitionSearchStatus.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "controls/SectorRangeControl.h"
#include "partitions/FileSystemRecognition.h"
#include "storage/InfoPanels.h"

namespace dravel::app {

using controls::MessageService;

namespace {

// The logical drive panel's "4. Volume : ".
constexpr std::size_t kVolumeRow = 3;
const QString kDriveWord = QStringLiteral("Drive");

// "E:" from "E:\ (7.45 GB - KINGSTON - FAT32)".
QString driveText(const QTreeWidgetItem* item) { return item != nullptr ? item->text(0).left(2) : QString(); }

}  // namespace

void CDeepSearch::searchMoreOnOtherSelection() {
  m_deepFound = 0;
  auto* item = driveTree()->currentItem();
  if (selectionDriveKind() != QString::fromUtf8(partitions::drive_kind::kLogical.data()) ||
      drives().volumeRecord(item) == nullptr) {
    MessageService::information(this, texts::kSelectDiskOrDriveToSearch);
    selectPhysicalDrivesNode();
    return;
  }
  const bool hasEnd = rangeControl()->endSector().value_or(0) != 0;
  if (!hasEnd && partitions::panelValue(panelRows(), kVolumeRow).empty()) {
    MessageService::information(this, texts::noStorageInDrive(driveText(item)));
    return;
  }
  searchVolume(item);
}

void CDeepSearch::searchVolume(QTreeWidgetItem* volumeItem) {
  const auto* volume = drives().volumeRecord(volumeItem);
  m_searchVolume = volumeItem;
  m_lastRecognised = nullptr;
  const std::string path = volume->devicePath();
  // "2. End Sector : ": the volume's own sectors, counted from its boot sector.
  const std::uint64_t sectors = partitions::panelNumber(panelRows(), 1);
  auto job = [path, sectors, known = m_recognised.knownOn(path), status = partitionSearchStatus(), this](
                 std::stop_token stop, const Worker<PartitionJobEnd>::Post& post) {
    auto progress = progressOn(status, post);
    return runVolumeSearch(path, sectors, known, std::move(stop), progress,
                           [this, post](const partitions::VolumeBootSector& found) {
                             post([this, found] { recognisedFound(found); });
                           });
  };
  runPartitionJob(std::move(job), [this](const PartitionJobEnd& end) { volumeSearchEnded(end); });
}

void CDeepSearch::recognisedFound(const partitions::VolumeBootSector& found) {
  const auto* volume = drives().volumeRecord(m_searchVolume);
  if (volume == nullptr) return;
  const auto& row = m_recognised.append(volume->devicePath(), found, volume->diskNumber, volume->diskFirstSector);
  auto* item = drives().addRecognised(m_searchVolume, QString::fromStdString(partitions::recognisedItemText(row)),
                                      m_recognised.rows().size() - 1);
  if (item == nullptr) return;
  driveTree()->scrollToItem(item);
  m_lastRecognised = item;
  ++m_deepFound;
}

void CDeepSearch::volumeSearchEnded(const PartitionJobEnd& end) {
  if (end.end == ScanEnd::DeviceUnavailable) {
    MessageService::information(this, QString::fromUtf8(partitions::kDeviceGoneMessage.data()));
    return;
  }
  if (m_lastRecognised != nullptr) {
    driveTree()->setCurrentItem(m_lastRecognised);
    driveTree()->setFocus();
  }
  const QString drive = driveText(m_searchVolume);
  MessageService::information(this, m_deepFound > 0 ? texts::foundMorePartitions(m_deepFound, kDriveWord, drive)
                                                    : texts::noMorePartitions(kDriveWord, drive));
}

// The drop-down follows the disk's first partition.
void CDeepSearch::partitionSearchRestored(int diskNumber) {
  const auto* listing = drives().listing();
  const auto* disk = listing != nullptr ? listing->table.disk(diskNumber) : nullptr;
  if (disk == nullptr || disk->partitionCount == 0) return;
  const auto name = partitions::normaliseFileSystemName(disk->fileSystemNames[0]);
  fileSystemChoice()->setCurrentText(QString::fromStdString(name));
}

// A recognised partition is shown as a partition of the volume's disk, so
// that a scan of it reads the disk where the volume lies.
void CDeepSearch::showRecognised(const QTreeWidgetItem* item) {
  const auto row = drives().recognisedRow(item);
  if (!row || *row >= m_recognised.rows().size()) return;
  const auto& r = m_recognised.rows()[*row];
  showInfoRows(storage::partitionPanel(item->text(0).toStdString(), r.number - 1, r.diskNumber,
                                       storage::recoveryModeName(storage::RecoveryMode::Deep), r.diskFirstSector(),
                                       r.diskEndSector()));
  rangeControl()->setupForSelection(r.diskFirstSector(), r.diskEndSector(), r.diskFirstSector(), r.diskEndSector());
  fileSystemChoice()->setCurrentText(QString::fromStdString(std::string(fileSystemName(r.kind()))));
}

}  // namespace dravel::app
