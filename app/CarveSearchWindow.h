#pragma once
// The Signature Search and Video Search windows (one class, two kinds), and
// the base of the Photo Search: step 0 chooses the drive and the sector
// range, step 1 the file types, the Thorough pass and the destination, step
// 2 runs the carving engine on a worker and lists every found file, which is
// written below the destination as it is found. The Photo Search searches
// every type of its databases and shows thumbnails instead (its hooks below).

#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "CRawDlg.h"
#include "SearchFrame.h"
#include "Worker.h"
#include "platform/SaveDestination.h"
#include "signature/CarveEngine.h"
#include "signature/SearchDatabases.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace dravel::controls {
class CHideColumn;
class CColorStatic;
class SectorRangeControl;
}  // namespace dravel::controls

namespace dravel::app {

class CarveProgress;

// What the two windows differ in.
struct CarveWindowKind {
  storage::RecoveryMode mode;
  QString title;
  QString searchName;  // "Signature" or "Video"
  signature::DatabasePair databases;
  QString searchType;   // the summary's "1. Search Type : " value
  QString clearedText;  // the 2000 text
  QString rangeHelpToolTip;
};

class CarveSearchWindow : public SearchFrame {
  Q_OBJECT
 public:
  static constexpr int kListLimit = 2000;

  using DestinationCheck = std::function<platform::DestinationProblem(const std::filesystem::path& folder,
                                                                      const std::string& sourceDevicePath)>;
  using FolderChooser = std::function<QString(QWidget* owner, const QString& caption)>;
  using FolderOpener = std::function<void(const QString& folder)>;
  // Replace the destination check, the folder dialog and the file browser
  // (tests); empty restores them.
  static void setDestinationCheck(DestinationCheck check);
  static void setFolderChooser(FolderChooser chooser);
  static void setFolderOpener(FolderOpener opener);

  CarveSearchWindow(CarveWindowKind kind, QWidget* parent = nullptr);
  // Stops a running scan and waits for it.
  ~CarveSearchWindow() override;

  [[nodiscard]] int step() const { return m_step; }
  [[nodiscard]] const CarveWindowKind& kind() const { return m_kind; }
  [[nodiscard]] bool scanRunning() const;
  [[nodiscard]] controls::SectorRangeControl* rangeControl() const { return m_range; }
  [[nodiscard]] QTreeWidget* extensionList() const { return m_extensions; }
  [[nodiscard]] controls::CHideColumn* summaryList() const { return m_summary; }
  [[nodiscard]] controls::CHideColumn* typeTable() const { return m_types; }
  [[nodiscard]] QListWidget* foundFiles() const { return m_found; }
  [[nodiscard]] QCheckBox* thoroughOption() const { return m_thorough; }
  [[nodiscard]] QCheckBox* trimOption() const { return m_trim; }
  [[nodiscard]] QLineEdit* destinationField() const { return m_destination; }
  [[nodiscard]] QPushButton* openFolderButton() const { return m_openFolder; }
  [[nodiscard]] QPushButton* stopButton() const { return m_stop; }
  [[nodiscard]] QLabel* passLine() const { return m_passLine; }
  [[nodiscard]] QLabel* rangeText() const { return m_rangeText; }
  [[nodiscard]] QLabel* currentSector() const { return m_currentSector; }
  [[nodiscard]] QLabel* clearedLabel() const { return m_cleared; }
  [[nodiscard]] QProgressBar* scanBar() const { return m_bar; }
  [[nodiscard]] QString infoLine() const;
  // The clearing window while it is shown.
  [[nodiscard]] CRawDlg* clearingWindow() const { return m_clearing; }
  // Files listed since the scan started (the type table's counts together).
  [[nodiscard]] std::uint64_t filesListed() const { return m_listed; }
  // The "Kestavine USB Drive Recovery" folder of this search below the destination.
  [[nodiscard]] QString containingFolder() const;

  void checkAll(bool checked);
  void browse();
  void openContainingFolder();
  void openItem(QListWidgetItem* item);
  virtual void stopScanNow();

 signals:
  // The scan's worker ended and the window was restored.
  void scanEnded();
  // A found file was listed (after the 2000-file rule when it applied).
  void fileListed();
  // A pass began and its line is shown.
  void passShown();

 protected:
  void startFromSelection() override;
  void drivePanelShown(DriveItemKind kind, const QTreeWidgetItem* item) override;
  bool stopScan() override;

  // Where the Photo Search differs; the Signature and Video windows keep
  // these. False: every type the databases name is searched, with neither
  // the extension list nor the type table shown.
  [[nodiscard]] virtual bool choosesTypes() const { return true; }
  // The last word on the request before its scan starts. The call returned,
  // if any, gets every written file on the scan's own thread, before the
  // file reaches fileFound() here; it must not touch the window.
  virtual std::function<void(const signature::CarvedFile&)> prepareScan(signature::CarveRequest& request);
  // A file the scan wrote: listed.
  virtual void fileFound(const signature::CarvedFile& file) { list(file); }
  [[nodiscard]] virtual QString passLineText(signature::CarvePass pass) const;
  // Empties what the last scan showed (Back to step 1, a new scan).
  virtual void clearResults();
  // The clearing window of the 2000 rules: shown for a second over the
  // disabled window, then `clear` runs, the window comes back and `then` runs.
  void runClearing(const QString& firstLine, const QString& secondLine, std::function<void()> clear,
                   std::function<void()> then);
  // The results panel of step 2 (found-file list, progress, Open Containing Folder).
  [[nodiscard]] QVBoxLayout* resultsLayout() const;
  [[nodiscard]] bool stopRequested() const { return m_stopRequested; }

 private:
  struct Target {
    std::string devicePath;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
  };
  class Observer;

  [[nodiscard]] QPushButton* frameButton(const char* name) const;
  void buildStepOne();
  void buildStepTwo();
  void wireButtons();
  void backPressed();
  void nextPressed();
  void enterStepZero();
  void enterStepOne();
  void enterStepTwo();
  [[nodiscard]] std::optional<Target> targetFromFields(std::uint64_t start, std::uint64_t end) const;
  void fillSummary(const Target& target);
  void fillExtensionList();
  [[nodiscard]] bool destinationAccepted(const std::filesystem::path& folder);
  void startScan();
  void scanFinished(const signature::CarveOutcome& outcome);
  void passStarted(signature::CarvePass pass);
  void list(const signature::CarvedFile& file);
  void listNow(const signature::CarvedFile& file);
  void clearListThenGoOn();
  void showProgress(bool show);
  void setInfoLine(const QString& text);
  signature::DeviceAnswer askMediaRemoved();

  CarveWindowKind m_kind;
  int m_step = 0;
  std::optional<Target> m_target;
  std::optional<signature::SearchDatabases> m_databases;
  std::unique_ptr<Worker<signature::CarveOutcome>> m_worker;
  std::shared_ptr<CarveProgress> m_progress;
  QTimer* m_progressTimer = nullptr;
  bool m_scanning = false;
  bool m_retryUntilDone = false;
  bool m_stopRequested = false;
  std::uint64_t m_listed = 0;
  std::vector<signature::CarvedFile> m_waiting;  // found while the list is being cleared
  QPointer<CRawDlg> m_clearing;

  QStackedWidget* m_leftStack = nullptr;
  QWidget* m_extensionPage = nullptr;
  QWidget* m_stepOnePanel = nullptr;
  QWidget* m_stepTwoPanel = nullptr;
  controls::SectorRangeControl* m_range = nullptr;
  QTreeWidget* m_extensions = nullptr;
  controls::CHideColumn* m_summary = nullptr;
  controls::CHideColumn* m_types = nullptr;
  QListWidget* m_found = nullptr;
  QCheckBox* m_thorough = nullptr;
  QCheckBox* m_trim = nullptr;
  QLineEdit* m_destination = nullptr;
  QPushButton* m_openFolder = nullptr;
  QPushButton* m_stop = nullptr;
  QWidget* m_progressArea = nullptr;
  QProgressBar* m_bar = nullptr;
  QLabel* m_rangeText = nullptr;
  QLabel* m_currentSector = nullptr;
  QLabel* m_passLine = nullptr;
  QLabel* m_cleared = nullptr;
};

}  // namespace dravel::app
