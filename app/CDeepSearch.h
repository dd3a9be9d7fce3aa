#pragma once
// The Deep Search window: a sector range, narrowed with the range slider,
// searched for the structures of the file system chosen here; the result
// is browsed, saved and opened as the Basic Search's is.

#include <functional>
#include <memory>
#include <optional>

#include "ScanDisplay.h"
#include "SearchFrame.h"
#include "Worker.h"
#include "basic/BasicSearch.h"
#include "deep/DeepSearch.h"
#include "partitions/DeepScanStart.h"
#include "partitions/RecognisedPartitions.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace dravel::controls {
class SectorRangeControl;
}

namespace dravel::app {

class CodePageChoice;
class ResultBrowser;
class ResultCommands;
class ResultTreeView;
class ScanProgressPanel;
// How a Deep Search run ended, delivered with its end.
struct DeepRunEnd {
  basic::ScanOutcome outcome;
  std::string failure;  // an exception that ended the scan (memory), said as such
};

class CDeepSearch : public SearchFrame {
  Q_OBJECT
 public:
  // Makes the engine of a run; nullptr when Deep Search does not read the
  // file system.
  using EngineFactory = std::function<std::unique_ptr<basic::BasicSearch>(const deep::DeepInput&)>;

  explicit CDeepSearch(QWidget* parent = nullptr);
  // Stops the scan, the listing, a save and an Open, and waits for them.
  ~CDeepSearch() override;

  // Runs started afterwards take their engines from `factory`; an empty one
  // restores the device's engines (tests hand in their own).
  static void setEngineFactory(EngineFactory factory);

  [[nodiscard]] QComboBox* fileSystemChoice() const { return m_fileSystem; }
  [[nodiscard]] CodePageChoice* codePageChoice() const { return m_codePage; }
  [[nodiscard]] controls::SectorRangeControl* rangeControl() const { return m_range; }
  [[nodiscard]] const std::optional<partitions::DeepScanStart>& lastDeepStart() const { return m_lastDeepStart; }
  [[nodiscard]] ResultTreeView& resultView() const { return *m_view; }
  [[nodiscard]] ResultBrowser& resultBrowser() const { return *m_browser; }
  [[nodiscard]] ResultCommands& resultCommands() const { return *m_commands; }
  [[nodiscard]] ScanProgressPanel& scanProgress() const { return *m_progress; }
  // "Loading tree, Please wait...": shown while the trees are built.
  [[nodiscard]] QLabel* loadingTree() const { return m_loadingTree; }
  // The partitions the logical-drive searches found, for the start of a
  // "Recognised" selection.
  [[nodiscard]] const partitions::RecognisedPartitions& recognised() const { return m_recognised; }
  // What the last logical-drive search found.
  [[nodiscard]] int deepPartitionsFound() const { return m_deepFound; }

 protected:
  void startFromSelection() override;
  bool stopScan() override;
  void saveSelection() override;
  void drivePanelShown(DriveItemKind kind, const QTreeWidgetItem* item) override;
  [[nodiscard]] QList<controls::ListColumn> contentColumns() const override;
  void searchMoreOnOtherSelection() override;
  void partitionSearchRestored(int diskNumber) override;
  [[nodiscard]] std::shared_ptr<basic::BasicSearch> currentResult() const override { return m_engine; }
  [[nodiscard]] std::optional<partitions::SelectionRecord> scannedSelection() const override;
  void showLoadedResult(std::shared_ptr<basic::BasicSearch> result) override;

 private:
  void searchVolume(QTreeWidgetItem* volumeItem);
  void recognisedFound(const partitions::VolumeBootSector& found);
  void volumeSearchEnded(const PartitionJobEnd& end);
  void showRecognised(const QTreeWidgetItem* item);
  [[nodiscard]] std::optional<partitions::DeepRangeInput> rangeInput() const;
  void startDeepRun(const partitions::DeepScanStart& start);
  void scanEnded(const DeepRunEnd& end);
  void stageSeen(basic::ScanStage stage);

  QComboBox* m_fileSystem = nullptr;
  CodePageChoice* m_codePage = nullptr;
  controls::SectorRangeControl* m_range = nullptr;
  QLabel* m_loadingTree = nullptr;
  QProgressBar* m_loadingTreeBar = nullptr;
  QLabel* m_logWait = nullptr;
  std::optional<partitions::DeepScanStart> m_lastDeepStart;

  std::unique_ptr<ResultTreeView> m_view;
  std::unique_ptr<ResultBrowser> m_browser;
  std::unique_ptr<ResultCommands> m_commands;
  ScanProgressPanel* m_progress = nullptr;
  ScanDisplay m_display;
  std::shared_ptr<basic::BasicSearch> m_engine;
  partitions::RecognisedPartitions m_recognised;  // appended to by each logical-drive search, never emptied
  QTreeWidgetItem* m_searchVolume = nullptr;      // the logical drive being searched
  QTreeWidgetItem* m_lastRecognised = nullptr;
  int m_deepFound = 0;
  // Last: destroyed first, so that its job and its pending calls end while
  // everything they use is still there.
  Worker<DeepRunEnd> m_scanWorker;
};

}  // namespace dravel::app
