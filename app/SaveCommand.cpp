/*
 * Runs a save in two worker stages: a count that builds a SavePlan, then the save that carries it
 * out, each with its own window while the frame is disabled. start picks and checks a destination,
 * startCount runs planSave, and countEnded hands a complete plan to startSave; saveEnded shows the
 * summary and re-enables the frame. A stopped count goes straight to end. The workers share
 * m_report, the counted totals, m_reportPosted and m_pendingAnswer with the GUI under m_mutex.
 * Progress reaches the windows through coalesced posts, and a file-exists question blocks the
 * saving thread on a promise.
 */
#include "SaveCommand.h"

#include <QFileDialog>
#include <QLabel>

#include "DesktopOpen.h"
#include "FrameTexts.h"
#include "SearchFrame.h"
#include "controls/MessageService.h"

namespace dravel::app {
namespace {

using controls::MessageService;

// A function-local static keeps the installed chooser for the whole process; while it is empty,
// the stock dialog is used.
SaveCommand::FolderChooser& folderChooser() {
  static SaveCommand::FolderChooser installed;
  return installed;
}

SaveCommand::DestinationCheck& destinationCheck() {
  static SaveCommand::DestinationCheck installed;
  return installed;
}

QString askForFolder(QWidget* owner, const QString& caption) {
  if (const auto& chooser = folderChooser()) return chooser(owner, caption);
  return QFileDialog::getExistingDirectory(owner, caption);
}

platform::DestinationVerdict check(const std::filesystem::path& folder, const std::string& source) {
  // Likewise, an empty installed check falls back to the platform's examination.
  if (const auto& installed = destinationCheck()) return installed(folder, source);
  return platform::examineDestination(folder, source);
}

}  // namespace

// The count's totals, on the counting thread.
class SaveCommand::CountSink final : public results::CountProgress {
 public:
  CountSink(SaveCommand& command, GuiPost post) : m_command(command), m_post(std::move(post)) {}
  // The totals are stored under the lock, and postReport keeps at most one GUI update pending.
  void counted(std::uint64_t files, std::uint64_t folders) override {
    {
      const std::lock_guard lock(m_command.m_mutex);
      m_command.m_countedFiles = files;
      m_command.m_countedFolders = folders;
    }
    m_command.postReport(m_post);
  }

 private:
  SaveCommand& m_command;
  GuiPost m_post;
};

// The save's progress, on the saving thread.
class SaveCommand::SaveSink final : public results::SaveProgress {
 public:
  SaveSink(SaveCommand& command, GuiPost post) : m_command(command), m_post(std::move(post)) {}
  void gathering(bool on) override {
    update([&](SaveReport& r) { r.gathering = on; });
  }
  // A new file starts at zero bytes written, so the window does not show the previous file's
  // progress.
  void fileStarted(const std::string& name, const std::filesystem::path& folder, std::uint64_t size) override {
    update([&](SaveReport& r) {
      r.fileName = QString::fromStdString(name);
      r.filePath = QString::fromStdString(folder.string());
      r.fileWritten = 0;
      r.fileSize = size;
    });
  }
  void fileBytes(std::uint64_t written, std::uint64_t size) override {
    update([&](SaveReport& r) {
      r.fileWritten = written;
      r.fileSize = size;
    });
  }
  void totals(std::uint64_t filesDone, std::uint64_t filesTotal, std::uint64_t foldersDone,
              std::uint64_t foldersTotal) override {
    update([&](SaveReport& r) {
      r.filesDone = filesDone;
      r.filesTotal = filesTotal;
      r.foldersDone = foldersDone;
      r.foldersTotal = foldersTotal;
    });
  }

 private:
  // The change is applied under the lock and the post made after it is released, so the GUI's
  // takeReport can take the lock meanwhile.
  template <typename F>
  void update(F change) {
    {
      const std::lock_guard lock(m_command.m_mutex);
      change(m_command.m_report);
    }
    m_command.postReport(m_post);
  }
  SaveCommand& m_command;
  GuiPost m_post;
};

// Both setters act process-wide, for every SaveCommand.
void SaveCommand::setFolderChooser(FolderChooser chooser) { folderChooser() = std::move(chooser); }
void SaveCommand::setDestinationCheck(DestinationCheck installed) { destinationCheck() = std::move(installed); }

SaveCommand::SaveCommand(SearchFrame& frame) : m_frame(frame) {}

SaveCommand::~SaveCommand() { shutdown(); }

// m_result and m_destination are set only after a folder is accepted, so a refusal or a cancelled
// choice leaves the command idle.
bool SaveCommand::start(std::shared_ptr<results::RecoveredResult> result, results::SaveRequest request) {
  if (running() || result == nullptr) return false;
  auto destination = chooseDestination(result->sourceDevicePath());
  if (!destination) return false;
  m_result = std::move(result);
  m_destination = std::move(*destination);
  startCount(std::move(request));
  return true;
}

// A refused folder brings the chooser back: the user came to save and most
// likely wants to pick another place, not to start over.
std::optional<std::filesystem::path> SaveCommand::chooseDestination(const std::string& sourceDevicePath) {
  // The loop ends only on an accepted folder or an empty choice (cancel); each refusal shows its
  // message and asks again.
  for (;;) {
    const QString chosen = askForFolder(&m_frame, texts::kBrowseDestination);
    if (chosen.isEmpty()) return std::nullopt;
    const std::filesystem::path folder(chosen.toStdString());
    const auto verdict = check(folder, sourceDevicePath);
    switch (verdict.problem) {
      case platform::DestinationProblem::None: return folder;
      case platform::DestinationProblem::Invalid:
        MessageService::information(&m_frame, texts::kInvalidDestination, QString::fromStdString(verdict.reason));
        break;
      case platform::DestinationProblem::OnSourceDrive:
        MessageService::information(&m_frame, texts::kDestinationOnSourceDrive);
        break;
    }
  }
}

// ---- counting ---------------------------------------------------------------

void SaveCommand::startCount(results::SaveRequest request) {
  // The stage decides which window takeReport updates, so it is set before any progress can
  // arrive.
  m_stage = Stage::Counting;
  {
    const std::lock_guard lock(m_mutex);
    m_report = {};
    m_countedFiles = m_countedFolders = 0;
    // Clearing the flag lets the first progress of this save post a fresh update.
    m_reportPosted = false;
  }
  // The frame stays disabled across both stages; end or shutdown enables it again.
  m_frame.setEnabled(false);
  if (m_summaryWindow) m_summaryWindow->hide();
  // The counting window is made once and reused; its Stop only asks the count worker to stop.
  if (!m_counting) {
    m_counting = std::make_unique<CountingWindow>();
    connect(m_counting.get(), &CountingWindow::stopRequested, this, [this] { m_countWorker.requestStop(); });
  }
  // Zero totals keep the previous save's numbers from showing.
  m_counting->setTotals(0, 0);
  showAbove(m_counting.get(), &m_frame);
  // The lambda holds its own shared_ptr to the result, so the result lives as long as the count,
  // even if m_result is reset.
  m_countWorker.start(
      [this, result = m_result, request = std::move(request)](std::stop_token stop, const GuiPost& post) {
        CountSink sink(*this, post);
        auto plan = std::make_shared<results::SavePlan>();
        try {
          *plan = results::planSave(*result, request, std::move(stop), sink);
        } catch (const std::exception&) {
          plan->stopped = true;  // out of memory: nothing is saved, the window stays
        }
        return plan;
      },
      [this](std::shared_ptr<results::SavePlan> plan) { countEnded(std::move(plan)); });
}

void SaveCommand::countEnded(std::shared_ptr<results::SavePlan> plan) {
  m_counting->hide();
  // A stopped or failed count re-enables the frame and emits finished without any saving window.
  if (plan->stopped) {
    end();
    emit finished();
    return;
  }
  m_frame.countLine()->setText(texts::totalToSave(plan->files.size(), plan->folders.size()));
  startSave(std::move(plan));
}

// ---- saving -------------------------------------------------------------------

void SaveCommand::startSave(std::shared_ptr<results::SavePlan> plan) {
  m_stage = Stage::Saving;
  // The saving window is made once. Its Skip only flags m_skip, which the save reads through
  // control.skip.
  if (!m_saving) {
    m_saving = std::make_unique<SavingWindow>();
    connect(m_saving.get(), &SavingWindow::stopRequested, this, [this] { m_saveWorker.requestStop(); });
    connect(m_saving.get(), &SavingWindow::skipRequested, this, [this] { m_skip.request(); });
  }
  // The plan's totals go into the first report, so the window shows them before any progress
  // arrives.
  SaveReport first;
  first.filesTotal = plan->files.size();
  first.foldersTotal = plan->folders.size();
  {
    const std::lock_guard lock(m_mutex);
    m_report = first;
  }
  m_saving->showReport(first);
  showAbove(m_saving.get(), &m_frame);
  m_saveWorker.start(
      [this, result = m_result, plan, destination = m_destination](std::stop_token stop, const GuiPost& post) {
        results::SaveControl control;
        control.abort = stop;
        control.skip = &m_skip;
        // ask gets the worker's stop token and post, so a stop can answer a question the GUI has
        // not answered.
        control.ask = [this, stop, post](const std::filesystem::path& target, const std::filesystem::path& suggested) {
          return ask(target, suggested, stop, post);
        };
        SaveSink sink(*this, post);
        results::SaveSummary summary;
        try {
          summary = results::runSave(*result, *plan, destination, control, sink);
        } catch (const std::exception& error) {
          // An exception becomes an aborted summary with one failure line, so the summary still
          // shows what was written.
          summary.aborted = true;
          summary.failures.push_back(std::string("the save ended early: ") + error.what());
        }
        return summary;
      },
      [this](results::SaveSummary summary) { saveEnded(summary); });
}

void SaveCommand::saveEnded(const results::SaveSummary& summary) {
  takeReport();  // the last state, which a coalesced update may not have brought yet
  m_summary = summary;
  m_saving->hide();
  // A question still on screen goes with the saving window.
  if (m_question) m_question->hide();
  end();
  m_frame.countLine()->setText(texts::savedTotals(summary.filesWritten, summary.foldersCreated));
  showSummary(summary);
  // Told once the window is usable again, so that the box is not disabled with it.
  if (summary.diskFull) MessageService::information(&m_frame, texts::kDestinationFull);
  emit finished();
}

// Every save ends with what it wrote and what it could not: a save that
// looks done must never hide a file that is missing.
void SaveCommand::showSummary(const results::SaveSummary& summary) {
  // The summary window is made once; its open-folder request opens the destination the window
  // shows.
  if (!m_summaryWindow) {
    m_summaryWindow = std::make_unique<SaveSummaryWindow>();
    connect(m_summaryWindow.get(), &SaveSummaryWindow::openFolderRequested, this, [this] {
      DesktopOpen::openFolder(m_summaryWindow->destination(), m_summaryWindow.get());
    });
  }
  m_summaryWindow->showSummary(summary, QString::fromStdString(m_destination.string()));
  showAbove(m_summaryWindow.get(), &m_frame);
}

void SaveCommand::end() {
  m_stage = Stage::Idle;
  // Dropping m_result lets the result go once the workers' own copies are released.
  m_result.reset();
  m_frame.setEnabled(true);
}

void SaveCommand::shutdown() {
  // Abandoned: the stop answers a pending question, and nothing more is shown.
  m_countWorker.abandon();
  m_saveWorker.abandon();
  // Both workers are asked to stop before either is waited on.
  m_countWorker.waitUntilEnded();
  m_saveWorker.waitUntilEnded();
  for (QDialog* window : {static_cast<QDialog*>(m_counting.get()), static_cast<QDialog*>(m_saving.get()),
                          static_cast<QDialog*>(m_question.get()), static_cast<QDialog*>(m_summaryWindow.get())}) {
    if (window != nullptr) window->hide();
  }
  // The frame is re-enabled only if a stage had disabled it.
  if (m_stage != Stage::Idle) {
    m_stage = Stage::Idle;
    m_frame.setEnabled(true);
  }
  m_result.reset();
}

// ---- the file-exists question -------------------------------------------------

// On the saving thread: blocks until the GUI answers, or until Stop or the
// window's end answers Cancel for it; nothing else holds it.
results::ExistsAnswer SaveCommand::ask(const std::filesystem::path& target, const std::filesystem::path& suggested,
                                       const std::stop_token& stop, const GuiPost& post) {
  std::future<results::ExistsAnswer> answer;
  {
    const std::lock_guard lock(m_mutex);
    // Checking stop under the same lock that creates the promise means an already-requested stop
    // answers Cancel at once, with no question posted.
    if (stop.stop_requested()) return {results::ExistsChoice::Cancel, false, {}};
    m_pendingAnswer.emplace();
    answer = m_pendingAnswer->get_future();
  }
  // If stop arrives while the thread waits, the callback answers Cancel; only the first of that
  // and the GUI's answer fulfils the promise.
  const std::stop_callback cancel(stop, [this] { (void)answerPending({results::ExistsChoice::Cancel, false, {}}); });
  post([this, target, suggested] { showQuestion(target, suggested); });
  // Blocks the saving thread until the promise is fulfilled.
  return answer.get();
}

void SaveCommand::showQuestion(const std::filesystem::path& target, const std::filesystem::path& suggested) {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_pendingAnswer) return;  // answered already (Stop)
  }
  // Each question gets a fresh dialog, replacing the previous one.
  m_question = std::make_unique<FileExistsDialog>(target, suggested);
  connect(m_question.get(), &FileExistsDialog::answered, this,
          [this](const results::ExistsAnswer& answer) { answerQuestion(answer); });
  // The question shows above the saving window, not the frame.
  showAbove(m_question.get(), m_saving.get());
}

// The first answer sets the value and clears the promise, and any later one returns false.
bool SaveCommand::answerPending(const results::ExistsAnswer& answer) {
  const std::lock_guard lock(m_mutex);
  if (!m_pendingAnswer) return false;
  m_pendingAnswer->set_value(answer);
  m_pendingAnswer.reset();
  return true;
}

void SaveCommand::answerQuestion(const results::ExistsAnswer& answer) {
  // The dialog is hidden only when this answer was the one taken.
  if (answerPending(answer) && m_question) m_question->hide();
}

// ---- progress -------------------------------------------------------------------

void SaveCommand::postReport(const GuiPost& post) {
  {
    const std::lock_guard lock(m_mutex);
    // While a post is pending, further updates only change the shared state. For example, 50
    // fileBytes calls before the GUI runs give one post and one window update, showing the latest
    // numbers.
    if (m_reportPosted) return;
    m_reportPosted = true;
  }
  post([this] { takeReport(); });
}

void SaveCommand::takeReport() {
  SaveReport report;
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  {
    const std::lock_guard lock(m_mutex);
    // The flag is cleared under the same lock as the copy, so any update made after the copy posts
    // again.
    m_reportPosted = false;
    report = m_report;
    files = m_countedFiles;
    folders = m_countedFolders;
  }
  // Only the current stage's window is updated; a take that runs after end, at Idle, updates
  // neither.
  if (m_stage == Stage::Counting && m_counting) m_counting->setTotals(files, folders);
  if (m_stage == Stage::Saving && m_saving) m_saving->showReport(report);
}

}  // namespace dravel::app
