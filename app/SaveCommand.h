#pragma once
// Saving recovered items from a search window: the destination chosen and
// checked (a folder that cannot take files is refused, saying why, before
// anything is counted), the selection counted on a worker behind the
// counting window, then written on a worker behind the saving window, with
// the file-exists question asked of the user in between, and a summary of
// what was written and what was not at the end. The search window is
// disabled from the count to the end of the save. Every window that saves a
// result uses one.

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "SaveWindows.h"
#include "Worker.h"
#include "common/SkipSignal.h"
#include "platform/SaveDestination.h"
#include "results/SaveJob.h"

namespace dravel::app {

class SearchFrame;

class SaveCommand : public QObject {
  Q_OBJECT
 public:
  // The destination folder; empty when the user cancelled.
  using FolderChooser = std::function<QString(QWidget* owner, const QString& caption)>;
  using DestinationCheck = std::function<platform::DestinationVerdict(const std::filesystem::path& folder,
                                                                      const std::string& sourceDevicePath)>;
  // Replace the folder dialog and the destination check (tests); empty restores them.
  static void setFolderChooser(FolderChooser chooser);
  static void setDestinationCheck(DestinationCheck check);

  explicit SaveCommand(SearchFrame& frame);
  // Stops a running count or save and waits for it.
  ~SaveCommand() override;
  SaveCommand(const SaveCommand&) = delete;
  SaveCommand& operator=(const SaveCommand&) = delete;

  // Asks for a destination (again after a refused one, until the user
  // cancels) and starts the count. False when a save runs already or no
  // destination was taken.
  bool start(std::shared_ptr<results::RecoveredResult> result, results::SaveRequest request);
  [[nodiscard]] bool running() const { return m_stage != Stage::Idle; }
  // Stops, answers a pending question with Cancel and waits for the worker
  // (the window is going). Nothing is shown afterwards.
  void shutdown();

  // Null while not shown.
  [[nodiscard]] CountingWindow* countingWindow() const { return visible(m_counting.get()); }
  [[nodiscard]] SavingWindow* savingWindow() const { return visible(m_saving.get()); }
  [[nodiscard]] FileExistsDialog* existsDialog() const { return visible(m_question.get()); }
  [[nodiscard]] SaveSummaryWindow* summaryWindow() const { return visible(m_summaryWindow.get()); }
  // The outcome of the last save that ran to its end.
  [[nodiscard]] const results::SaveSummary& lastSummary() const { return m_summary; }

 signals:
  // The count was stopped or the save ended; the window is enabled again
  // (and the summary shows).
  void finished();

 private:
  enum class Stage { Idle, Counting, Saving };
  class CountSink;
  class SaveSink;

  template <typename W>
  static W* visible(W* window) {
    return window != nullptr && window->isVisible() ? window : nullptr;
  }

  [[nodiscard]] std::optional<std::filesystem::path> chooseDestination(const std::string& sourceDevicePath);
  void startCount(results::SaveRequest request);
  void countEnded(std::shared_ptr<results::SavePlan> plan);
  void startSave(std::shared_ptr<results::SavePlan> plan);
  void saveEnded(const results::SaveSummary& summary);
  void showSummary(const results::SaveSummary& summary);
  void end();

  // The saving thread's side of the file-exists question; Stop (the job's
  // stop token) answers Cancel for the user.
  results::ExistsAnswer ask(const std::filesystem::path& target, const std::filesystem::path& suggested,
                            const std::stop_token& stop, const GuiPost& post);
  void showQuestion(const std::filesystem::path& target, const std::filesystem::path& suggested);
  // Answers the pending question, if any. Any thread.
  bool answerPending(const results::ExistsAnswer& answer);
  void answerQuestion(const results::ExistsAnswer& answer);

  // Coalesced progress: the worker keeps the latest values and posts one
  // update while none is pending; the GUI takes the latest when it runs.
  void postReport(const GuiPost& post);
  void takeReport();

  SearchFrame& m_frame;
  Stage m_stage = Stage::Idle;
  std::shared_ptr<results::RecoveredResult> m_result;
  std::filesystem::path m_destination;
  SkipSignal m_skip;

  std::mutex m_mutex;  // guards what follows up to m_summary
  SaveReport m_report;
  std::uint64_t m_countedFiles = 0;
  std::uint64_t m_countedFolders = 0;
  bool m_reportPosted = false;
  std::optional<std::promise<results::ExistsAnswer>> m_pendingAnswer;

  results::SaveSummary m_summary;  // GUI thread
  std::unique_ptr<CountingWindow> m_counting;
  std::unique_ptr<SavingWindow> m_saving;
  std::unique_ptr<FileExistsDialog> m_question;
  std::unique_ptr<SaveSummaryWindow> m_summaryWindow;
  // Last: they go first, so that nothing they posted outlives what it reports to.
  Worker<std::shared_ptr<results::SavePlan>> m_countWorker;
  Worker<results::SaveSummary> m_saveWorker;
};

}  // namespace dravel::app
