#pragma once
// The frame every search window is built on: the drive tree and the
// information list, Back and Next, a progress area with Stop, and after a
// scan the result tree with its content list. Three phases (drive selection,
// scanning, results) with the same guards in every window; the windows add
// their own controls and their run.

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "DriveTreeView.h"
#include "PartitionSearchJobs.h"
#include "Worker.h"
#include "basic/BasicSearch.h"
#include "controls/CHideColumn.h"
#include "partitions/ScanStart.h"
#include "storage/RecoveryMode.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;
class QGroupBox;

namespace dravel::controls {
class CColorStatic;
class CTreeClass;
}  // namespace dravel::controls

namespace dravel::app {

class PartitionSearchStatus;
struct LogWork;

enum class Phase { DriveSelection, Scanning, Results };

// What runs or exists beside the window; the workers of the scans, listings
// and logs set these, and every guard reads them.
struct FrameActivity {
  int resultCount = 0;            // 0 until a scan starts or a log is loaded
  bool scanRunning = false;
  bool listingRunning = false;
  bool logLoaderRunning = false;
  bool logLoaded = false;         // the result came from a recovery log
  bool logSaved = false;          // the result's log was saved from this window
  bool logSaverRunning = false;
  bool partitionSearchRunning = false;
};

class SearchFrame : public QDialog {
  Q_OBJECT
 public:
  SearchFrame(storage::RecoveryMode mode, const QString& title, QWidget* parent = nullptr);
  ~SearchFrame() override;

  [[nodiscard]] storage::RecoveryMode mode() const { return m_mode; }
  [[nodiscard]] Phase phase() const { return m_phase; }
  [[nodiscard]] FrameActivity& activity() { return m_activity; }
  [[nodiscard]] bool fillRunning() const { return m_fillRunning; }
  [[nodiscard]] const std::optional<partitions::ScanStart>& lastScanStart() const { return m_lastScanStart; }
  [[nodiscard]] const DriveTreeView& driveTreeView() const { return m_driveView; }

  [[nodiscard]] controls::CTreeClass* driveTree() const { return m_driveTree; }
  [[nodiscard]] controls::CTreeClass* resultTree() const { return m_resultTree; }
  [[nodiscard]] controls::CHideColumn* infoList() const { return m_list; }
  [[nodiscard]] QLabel* heading() const;
  // What the device layer could not use at the last fill (hidden when nothing).
  [[nodiscard]] QLabel* deviceProblems() const { return m_problems; }
  [[nodiscard]] QString hintText() const;
  [[nodiscard]] QWidget* progressArea() const;
  // The stage text beside "Searching from sectors" and the scan's bar.
  [[nodiscard]] QLabel* progressText() const { return m_progressText; }
  // The current number beside it (the sector being read).
  [[nodiscard]] QLabel* progressCurrent() const { return m_progressCurrent; }
  [[nodiscard]] QProgressBar* progressBar() const { return m_progressBar; }
  // The status field: the count line of the content list, and other short news.
  [[nodiscard]] QLabel* countLine() const { return m_countLine; }
  // The path shown in the "Current Folder" box.
  [[nodiscard]] QLabel* currentFolderPath() const { return m_currentFolderPath; }
  // Beside the count line: what the user must know about the whole result
  // (a scan cut short); empty otherwise.
  [[nodiscard]] QLabel* resultNote() const { return m_resultNote; }
  // A row above the content list, shown with it, for what browses the list.
  [[nodiscard]] QHBoxLayout* listBar() const { return m_listBarLayout; }

  // Replaces the file dialog of "Attach Disk Image…" (tests); empty restores it.
  using ImageChooser = std::function<QString(QWidget* owner)>;
  static void setImageChooser(ImageChooser chooser);

  // Rebuilds the drive tree on a worker; `driveTreeFilled` follows.
  void fillTree();
  void refreshTree();
  // "Attach Disk Image…": an image file becomes a removable disk, read-only,
  // as with --image, and the tree is filled again with it selected.
  void attachImage();

  // The commands of the window's buttons.
  void next();
  void back();
  void stop();
  void save();
  // The guards every Save command passes first (no result; a scan or a
  // listing running); false after their message.
  [[nodiscard]] bool saveAllowed();
  void saveLog();
  // The save the close question offers: at once, on this thread.
  void saveLogNow();
  void loadLog();
  // Loads `path` without asking for a file, once the drive tree is filled
  // (a log given on the command line, or one the other window handed on).
  void loadLogOnOpen(const QString& path);
  void searchMorePartitions();
  void stopSearchingPartitions();

  // The partition search's status beside the tree (shown while one runs).
  [[nodiscard]] PartitionSearchStatus* partitionSearchStatus() const { return m_partitionStatus; }
  // What the last search on a disk counted: its finds, and the whole disk
  // when it was offered as one partition.
  [[nodiscard]] int partitionsFound() const { return m_partitionsFound; }

  // The phase changes a run makes; the scans of later work call them.
  void enterScanningPhase();
  void enterResultsPhase();

 signals:
  void driveTreeFilled();
  void scanRequested();
  void stopHandled();
  // Back from the drive selection: the main window shows again.
  void returnedToMainWindow();
  // The user confirmed leaving the program from this window.
  void exitRequested();
  // A partition search ended and the window showed its end (its message included).
  void partitionSearchFinished();
  // A log load ended (loaded, or refused with its message).
  void logLoadEnded(bool loaded);
  // The log at `path` belongs to the other mode, and the user chose to switch.
  void switchModeRequested(const QString& path);

 protected:
  // Next on a drive item: fills the selection and hands it to the run.
  virtual void startFromSelection();
  // The window's run; false while the mode has none.
  virtual bool startRun(const partitions::ScanStart& start);
  // Stop was pressed (the stop flag is raised): true when a running scan
  // will end in an orderly way and call finishStop() then; false finishes
  // the stop at once.
  virtual bool stopScan();
  // The stop's end: the result phase, the window enabled, stopHandled.
  void finishStop();
  [[nodiscard]] bool stopping() const { return m_stopping; }
  // A scan that read nothing (the medium went away): back to the drive
  // selection as before Next, with no result counted.
  void abandonScan();
  // A drive item was shown in the information list.
  virtual void drivePanelShown(DriveItemKind kind, const QTreeWidgetItem* item);
  // Save with the guards passed: the window saves what is checked in its tree.
  virtual void saveSelection() {}
  // The content-list columns the window uses after Next.
  [[nodiscard]] virtual QList<controls::ListColumn> contentColumns() const;
  // "Search More Partitions" on anything but a disk: the frame asks for one.
  virtual void searchMoreOnOtherSelection();
  // A search of disk `diskNumber` ended and the window was restored.
  virtual void partitionSearchRestored(int /*diskNumber*/) {}
  // The result a Save Log writes (null before a scan) and the selection its
  // scan started from.
  [[nodiscard]] virtual std::shared_ptr<basic::BasicSearch> currentResult() const { return nullptr; }
  [[nodiscard]] virtual std::optional<partitions::SelectionRecord> scannedSelection() const { return std::nullopt; }
  // Shows a result loaded from a log as a finished scan's.
  virtual void showLoadedResult(std::shared_ptr<basic::BasicSearch> /*result*/) {}

  // Before a scan of a whole disk without partition items that is taken as
  // NTFS: the automatic partition search (shown and stoppable like any),
  // then `proceed` with the start moved to the first find when the NTFS
  // parameters could not be calculated. Any other start proceeds at once.
  void proceedAfterAutomaticSearch(partitions::ScanStart start,
                                   std::function<void(partitions::ScanStart)> proceed);
  // Runs a partition-search job with the search's status shown, the other
  // commands off and Stop Searching Partitions on; `finish` gets its end on
  // the GUI thread once the window is restored. False while one runs.
  bool runPartitionJob(Worker<PartitionJobEnd>::Job job, std::function<void(PartitionJobEnd)> finish);
  void selectPhysicalDrivesNode();
  [[nodiscard]] DriveTreeView& drives() { return m_driveView; }
  void showInfoRows(const std::vector<storage::InfoRow>& rows);

  // The selection at scan start for the selected drive item, with the
  // whole-disk confirmation when `confirmWholeDisk`; nullopt when the user
  // went back or a message was shown.
  [[nodiscard]] std::optional<partitions::ScanStart> takeSelection(bool confirmWholeDisk, bool requireSupported);
  void takeDriveItem(const QTreeWidgetItem* item, DriveItemKind kind, partitions::ScanStartInput& input) const;
  void setLastScanStart(partitions::ScanStart start) { m_lastScanStart = std::move(start); }
  [[nodiscard]] QString selectionDriveKind() const { return m_driveKind; }
  [[nodiscard]] int selectedDiskNumber() const { return m_selectedDisk; }
  [[nodiscard]] QVBoxLayout* extraArea() const { return m_extraArea; }
  // The left side's pages: the drive page (the drive tree with Attach Disk
  // Image below it) and the result tree; a window may add its own.
  [[nodiscard]] QStackedWidget* treeStack() const { return m_treeStack; }
  [[nodiscard]] QWidget* drivePage() const { return m_drivePage; }
  [[nodiscard]] QPushButton* nextButton() const { return m_next; }
  [[nodiscard]] bool guardGroupNodeSelected();
  [[nodiscard]] std::vector<storage::InfoRow> panelRows() const;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

  // The scan's stop, raised by Stop and on closing; a new one for every scan.
  [[nodiscard]] std::stop_token stopToken() const { return m_scanStop.get_token(); }
  void raiseStop() { m_scanStop.request_stop(); }
  std::stop_source m_scanStop;

 private:
  void buildLayout();
  QWidget* buildButtonRow();
  QWidget* buildProgressArea();
  void applyFill(std::shared_ptr<DriveListingResult> listing);
  void showDeviceProblems(const std::vector<std::string>& problems);
  bool runNoDeviceStep();
  void driveItemSelected();
  void showDiskList();
  void hideInfoList(const QString& headingText);
  void setNameValueColumns(int valueWidth);
  void enterDriveSelectionPhase();
  void clearResult();
  void afterGuardMessage();
  void startFill(const std::function<void(std::shared_ptr<DriveListingResult>)>& filled);
  void selectDiskOf(const std::filesystem::path& image);
  void showPartitionSearchBusy(bool busy);
  void searchAfterFill();
  void searchNextQueued();
  void searchDisk(QTreeWidgetItem* diskItem);
  void partitionFound(const partitions::FoundPartition& found);
  void diskSearchEnded(const PartitionJobEnd& end);
  void showDiskAfterSearch(QTreeWidgetItem* diskItem);
  // SearchFrameLog.cpp
  bool writeLogTo(const QString& path, bool onWorker);
  void startLogLoad(const QString& path);
  void logRead(const QString& path, std::shared_ptr<struct LogReadResult> read);
  void logRestored(std::shared_ptr<struct LogRestoreResult> restored);
  void endLogLoad(bool loaded, const QString& message);

  storage::RecoveryMode m_mode;
  Phase m_phase = Phase::DriveSelection;
  FrameActivity m_activity;
  bool m_fillRunning = false;
  std::optional<partitions::ScanStart> m_lastScanStart;
  QString m_driveKind;
  int m_selectedDisk = -1;
  bool m_stopping = false;  // from Stop until the scan's end was handled
  std::filesystem::path m_pendingImage;  // attached: its disk is selected once the tree shows it

  controls::CTreeClass* m_driveTree = nullptr;
  controls::CTreeClass* m_resultTree = nullptr;
  DriveTreeView m_driveView{nullptr};
  QStackedWidget* m_treeStack = nullptr;
  QWidget* m_drivePage = nullptr;
  controls::CHideColumn* m_list = nullptr;
  QLabel* m_heading = nullptr;
  QLabel* m_problems = nullptr;
  controls::CColorStatic* m_hint = nullptr;
  QVBoxLayout* m_extraArea = nullptr;
  QWidget* m_extraWidget = nullptr;
  QGroupBox* m_progressGroup = nullptr;
  QLabel* m_progressText = nullptr;
  QLabel* m_progressCurrent = nullptr;
  QProgressBar* m_progressBar = nullptr;
  QLabel* m_countLine = nullptr;
  QGroupBox* m_currentFolder = nullptr;
  QLabel* m_currentFolderPath = nullptr;
  QLabel* m_resultNote = nullptr;
  QWidget* m_listBar = nullptr;
  QHBoxLayout* m_listBarLayout = nullptr;
  QPushButton* m_refresh = nullptr;
  QPushButton* m_searchMore = nullptr;
  QPushButton* m_stopSearching = nullptr;
  QPushButton* m_attachImage = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_loadLog = nullptr;
  QPushButton* m_saveLog = nullptr;
  QPushButton* m_about = nullptr;
  QPushButton* m_help = nullptr;
  QPushButton* m_back = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_stop = nullptr;

  PartitionSearchStatus* m_partitionStatus = nullptr;
  // Destroyed before the widgets (a member, not a child): its job is joined
  // and its pending calls dropped while they still exist.
  Worker<PartitionJobEnd> m_partitionWorker;
  std::deque<storage::TreeItem> m_partitionQueue;  // disks the search after the fill has still to do
  QTreeWidgetItem* m_searchDisk = nullptr;         // the disk being searched
  int m_partitionsFound = 0;
  bool m_stopQuestionOpen = false;
  std::function<void()> m_deferredPartitionEnd;  // an end that came while the stop question was open
  std::unique_ptr<LogWork> m_log;                  // the log saver and loader
  // Last: it goes first, so that no listing arrives at a window half gone.
  Worker<std::shared_ptr<DriveListingResult>> m_fillWorker;
};

}  // namespace dravel::app
