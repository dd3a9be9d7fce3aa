#pragma once
// The Deep Search window: a sector range, narrowed with the range slider,
// searched for the structures of the file system chosen here.

#include "SearchFrame.h"
#include "partitions/RecognisedPartitions.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace dravel::controls {
class SectorRangeControl;
}

namespace dravel::app {

// What Next hands to the Deep Search run besides the selection.
struct DeepRunStart {
  partitions::ScanStart start;
  std::uint64_t partitionBase = 0;  // the NTFS walk's cluster 0
  std::uint64_t driveSize = 0;      // sectors; for a partition its end sector
};

class CDeepSearch : public SearchFrame {
  Q_OBJECT
 public:
  explicit CDeepSearch(QWidget* parent = nullptr);

  [[nodiscard]] QComboBox* fileSystemChoice() const { return m_fileSystem; }
  [[nodiscard]] controls::SectorRangeControl* rangeControl() const { return m_range; }
  [[nodiscard]] const std::optional<DeepRunStart>& lastDeepStart() const { return m_lastDeepStart; }
  // The partitions the logical-drive searches found, for the start of a
  // "Recognised" selection.
  [[nodiscard]] const partitions::RecognisedPartitions& recognised() const { return m_recognised; }
  // What the last logical-drive search found.
  [[nodiscard]] int deepPartitionsFound() const { return m_deepFound; }

 protected:
  void startFromSelection() override;
  void drivePanelShown(DriveItemKind kind, const QTreeWidgetItem* item) override;
  [[nodiscard]] QList<controls::ListColumn> contentColumns() const override;
  void searchMoreOnOtherSelection() override;
  void partitionSearchRestored(int diskNumber) override;

 private:
  void searchVolume(QTreeWidgetItem* volumeItem);
  void recognisedFound(const partitions::VolumeBootSector& found);
  void volumeSearchEnded(const PartitionJobEnd& end);
  void showRecognised(const QTreeWidgetItem* item);

  [[nodiscard]] std::optional<DeepRunStart> rangeFromFields(std::uint64_t start, std::uint64_t end);

  QComboBox* m_fileSystem = nullptr;
  controls::SectorRangeControl* m_range = nullptr;
  QLabel* m_loadingTree = nullptr;
  QProgressBar* m_loadingTreeBar = nullptr;
  QLabel* m_logWait = nullptr;
  std::optional<DeepRunStart> m_lastDeepStart;
  partitions::RecognisedPartitions m_recognised;  // appended to by each logical-drive search, never emptied
  QTreeWidgetItem* m_searchVolume = nullptr;      // the logical drive being searched
  QTreeWidgetItem* m_lastRecognised = nullptr;
  int m_deepFound = 0;
};

}  // namespace dravel::app
