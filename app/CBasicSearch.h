#pragma once
// The Basic Search window: a FAT16, FAT32 or NTFS partition, volume or whole
// disk, walked through its own file-system structures.

#include <functional>
#include <memory>

#include "ScanDisplay.h"
#include "SearchFrame.h"
#include "Worker.h"
#include "basic/BasicSearch.h"

namespace dravel::app {

class CodePageChoice;
class ResultBrowser;
class ResultCommands;
class ResultTreeView;
class ScanProgressPanel;

// How a scan's job ended, carried to the GUI thread with its end.
struct ScanJobEnd {
  basic::ScanOutcome outcome;
  std::string failure;             // an exception that ended the scan early
  bool mediumGoneAtStart = false;  // the selection's first sector could not be read: nothing was scanned
};

class CBasicSearch : public SearchFrame {
  Q_OBJECT
 public:
  // Makes the engine of a run; nullptr when Basic Search does not read the
  // file system.
  using EngineFactory = std::function<std::unique_ptr<basic::BasicSearch>(const basic::ScanInput&)>;

  explicit CBasicSearch(QWidget* parent = nullptr);
  // Stops the scan, the listing, a save and an Open, and waits for them.
  ~CBasicSearch() override;

  // Runs started afterwards take their engines from `factory`; an empty one
  // restores BasicSearch::create on the device (tests hand in their own).
  static void setEngineFactory(EngineFactory factory);

  [[nodiscard]] ResultTreeView& resultView() const { return *m_view; }
  [[nodiscard]] ResultBrowser& resultBrowser() const { return *m_browser; }
  [[nodiscard]] ResultCommands& resultCommands() const { return *m_commands; }
  [[nodiscard]] ScanProgressPanel& scanProgress() const { return *m_progress; }
  [[nodiscard]] CodePageChoice* codePageChoice() const { return m_codePage; }
  // Set when the last scan ended with Root and at most an empty orphan folder.
  [[nodiscard]] bool nothingFound() const { return m_nothingFound; }

 protected:
  void startFromSelection() override;
  bool startRun(const partitions::ScanStart& start) override;
  bool stopScan() override;
  void saveSelection() override;
  [[nodiscard]] std::shared_ptr<basic::BasicSearch> currentResult() const override { return m_engine; }
  [[nodiscard]] std::optional<partitions::SelectionRecord> scannedSelection() const override;
  void showLoadedResult(std::shared_ptr<basic::BasicSearch> result) override;

 private:
  void scanEnded(ScanJobEnd end);
  void showResult(const ScanJobEnd& end);
  [[nodiscard]] QString outcomeMessage(const ScanJobEnd& end) const;

  std::unique_ptr<ResultTreeView> m_view;
  std::unique_ptr<ResultBrowser> m_browser;
  std::unique_ptr<ResultCommands> m_commands;
  ScanProgressPanel* m_progress = nullptr;
  ScanDisplay m_display;
  CodePageChoice* m_codePage = nullptr;
  std::shared_ptr<basic::BasicSearch> m_engine;
  bool m_nothingFound = false;
  // Last: it goes first, so that nothing it posted outlives what it reports to.
  std::unique_ptr<Worker<ScanJobEnd>> m_scanWorker;
};

}  // namespace dravel::app
