// Save Log and Load Log of the Basic and Deep Search windows: the guards,
// the file, the worker that writes or reads it, the load's questions, and
// what the user is told at the end.

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cstring>

#include "CodePageChoice.h"
#include "FrameTexts.h"
#include "LogWindowFlow.h"
#include "SearchFrame.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"
#include "log/LogFile.h"
#include "log/LogResult.h"
#include "log/LogTexts.h"
#include "results/ContentRow.h"

namespace dravel::app {

using controls::MessageService;

namespace {

log::LogMode logModeOf(storage::RecoveryMode mode) {
  // Deep maps to a Deep log; every other mode maps to a Basic log.
  return mode == storage::RecoveryMode::Deep ? log::LogMode::Deep : log::LogMode::Basic;
}

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void SearchFrame::saveLog() {
  // With no result the user is told to scan first, and while a scan, listing or log load runs they
  // are told to wait; a save that is already running returns with no message.
  if (m_activity.resultCount == 0) {
    MessageService::information(this, text(log::texts::kSaveBeforeScan));
  } else if (m_activity.scanRunning || m_activity.listingRunning || m_activity.logLoaderRunning) {
    MessageService::information(this, text(log::texts::kSaveWhileScanning));
  } else {
    if (m_log->saver.busy()) return;
    const QString path = chooseLogFile(this, true);
    if (!path.isEmpty()) writeLogTo(path, true);
    return;
  }
  afterGuardMessage();
}

void SearchFrame::saveLogNow() {
  const QString path = chooseLogFile(this, true);
  // Written on this thread, so the file is whole when this returns.
  if (!path.isEmpty()) writeLogTo(path, false);
}

// The log of the result on show: written on the saver (or here, for the
// close question), to a temporary file renamed over `path` once whole.
bool SearchFrame::writeLogTo(const QString& path, bool onWorker) {
  auto result = currentResult();
  // A loaded log is saved with the selection read from that log; a scanned result is saved with
  // the selection of its scan; without both, nothing is written.
  auto selection = m_activity.logLoaded ? m_log->loadedSelection : scannedSelection();
  if (!result || !selection) return false;
  const auto* listing = m_driveView.listing();
  const auto subject = log::subjectFor(*selection, logModeOf(m_mode), *result,
                                       listing != nullptr ? listing->state.physicalDescriptors
                                                          : std::vector<std::string>{},
                                       listing != nullptr ? listing->table : partitions::DiskTable{});
  // Marked as saved before writing, and cleared again if the write fails.
  m_activity.logSaved = true;
  auto job = [subject, result, file = path.toStdString()](std::stop_token, const Worker<int>::Post&) {
    return log::writeLogFile(file, log::writeRecoveryLog(log::captureLog(subject, *result)));
  };
  // Runs with 0 for success or an errno-style number, which is shown as the system's text.
  auto done = [this](int error) {
    m_activity.logSaverRunning = false;
    m_back->setEnabled(true);
    if (error == 0) {
      MessageService::information(this, text(log::texts::kSaved));
    } else {
      m_activity.logSaved = false;
      MessageService::information(this, QString::fromLocal8Bit(std::strerror(error)));
    }
  };
  // Back stays disabled until done has run.
  m_back->setEnabled(false);
  if (!onWorker) {
    // Run here with an empty stop token and post, so done reports the outcome at once.
    done(job({}, {}));
    return true;
  }
  m_activity.logSaverRunning = true;
  return m_log->saver.start(std::move(job), std::move(done));
}

void SearchFrame::loadLog() {
  // A running scan, listing or log save is checked before an existing result, so the user is told
  // to wait rather than that a result is already shown.
  if (m_activity.scanRunning || m_activity.listingRunning || m_activity.logSaverRunning) {
    MessageService::information(this, text(log::texts::kLoadWhileScanning));
  } else if (m_activity.resultCount != 0) {
    MessageService::information(this, text(log::texts::kLoadAfterScan));
  } else {
    if (m_activity.logLoaderRunning) return;
    // This load is asked for from the window, so a read error is shown; loads named on the command
    // line show none.
    m_log->fromCommandLine = false;
    const QString path = chooseLogFile(this, false);
    if (!path.isEmpty()) startLogLoad(path);
    return;
  }
  afterGuardMessage();
}

void SearchFrame::loadLogOnOpen(const QString& path) {
  m_log->fromCommandLine = true;
  // While the drives are still being listed, or before any listing exists, the path waits;
  // applyFill starts its load once the tree is filled.
  if (m_fillRunning || m_driveView.listing() == nullptr) {
    m_log->openPath = path;
    return;
  }
  startLogLoad(path);
}

void SearchFrame::startLogLoad(const QString& path) {
  m_activity.logLoaderRunning = true;
  m_back->setEnabled(false);
  m_next->setEnabled(false);
  // The count line shows zero counts while the log is read.
  m_countLine->setText(QString::fromStdString(results::countLine(0, 0)));
  m_countLine->show();
  m_log->reader.start(
      [file = path.toStdString()](std::stop_token, const Worker<std::shared_ptr<LogReadResult>>::Post&) {
        auto result = std::make_shared<LogReadResult>();
        const auto bytes = log::readLogFile(file);
        if (!bytes) {
          result->error = bytes.error();
        } else {
          result->read = log::readRecoveryLog(ByteView(std::span(bytes->data(), bytes->size())));
        }
        return result;
      },
      [this, path](std::shared_ptr<LogReadResult> read) { logRead(path, std::move(read)); });
}

// The log is read: its marker, its mode and its drive are checked here,
// with the questions they need; the result is rebuilt on the restorer.
void SearchFrame::logRead(const QString& path, std::shared_ptr<LogReadResult> read) {
  if (read->error != 0) {
    // The error is shown as the system's text, except for a load from the command line, where it
    // is dropped.
    endLogLoad(false, m_log->fromCommandLine ? QString() : QString::fromLocal8Bit(std::strerror(read->error)));
    return;
  }
  auto& input = m_log->input;
  // Reset for each load, so no field of an earlier log carries over.
  input = {};
  input.path = path.toStdString();
  input.windowMode = logModeOf(m_mode);
  // 8.3 names are read in the code page the window is set to, as a scan's are.
  if (const auto* choice = findChild<CodePageChoice*>()) input.oemCodePage = choice->codePage();
  if (const auto* listing = m_driveView.listing()) {
    input.physicalDescriptors = listing->state.physicalDescriptors;
    input.logicalDescriptors = listing->state.logicalDescriptors;
  }
  WindowLoadQuestions questions(this);
  auto drive = log::checkLoad(read->read, input, questions);
  if (!drive) {
    switch (drive.error().problem) {
      case log::LoadProblem::NotALog:
        endLogLoad(false, text(log::texts::kNotALog));
        // After a file that is not a log, the first top-level item is selected again.
        if (m_driveTree->topLevelItemCount() > 0) m_driveTree->setCurrentItem(m_driveTree->topLevelItem(0));
        return;
      case log::LoadProblem::SwitchMode:
        endLogLoad(false, QString());
        // The log belongs to the other search mode; no message is shown, and the path is handed on
        // through the signal.
        emit switchModeRequested(path);
        return;
      case log::LoadProblem::MediaMoved: endLogLoad(false, text(log::texts::kMediaMoved)); return;
      case log::LoadProblem::Declined: endLogLoad(false, QString()); return;
      case log::LoadProblem::CannotOpen:
      case log::LoadProblem::Damaged:
      case log::LoadProblem::NotSearchable: endLogLoad(false, text(log::texts::kDamaged)); return;
    }
  }
  m_countLine->setText(QStringLiteral("Please wait, It may take some time to load the tree..."));
  // A range of 0 to 0 makes the bar a busy indicator, since rebuilding gives no progress.
  m_progressBar->setRange(0, 0);
  m_progressGroup->show();
  m_driveTree->setEnabled(false);
  m_log->restorer.start(
      [read, match = *drive, input](std::stop_token, const Worker<std::shared_ptr<LogRestoreResult>>::Post&) {
        auto restored = std::make_shared<LogRestoreResult>();
        restored->outcome = log::restoreLoad(std::move(read->read), match, input);
        return restored;
      },
      [this](std::shared_ptr<LogRestoreResult> restored) { logRestored(std::move(restored)); });
}

void SearchFrame::logRestored(std::shared_ptr<LogRestoreResult> restored) {
  auto& outcome = restored->outcome;
  m_progressGroup->hide();
  m_driveTree->setEnabled(true);
  std::shared_ptr<basic::BasicSearch> result = std::move(outcome.loaded.search);
  // A restore with no search counts as a damaged log, and nothing is shown.
  if (!result) {
    endLogLoad(false, text(log::texts::kDamaged));
    return;
  }
  m_log->loadedSelection = selectionOfLog(outcome.loaded.log, outcome.loaded.drive);
  // The loader is marked finished before the result is shown, and logLoaded is set only after it.
  m_activity.logLoaderRunning = false;
  showLoadedResult(result);
  m_activity.logLoaded = true;
  m_countLine->setText(QString::fromStdString(results::countLine(0, 0)));
  // A log that broke off keeps what was read before the break.
  endLogLoad(outcome.ok, text(outcome.ok ? log::texts::kLoaded : log::texts::kDamaged));
  // endLogLoad may have enabled Next, for instance when a broken-off log was not counted as
  // loaded; a shown log result keeps it disabled.
  m_next->setEnabled(false);
}

void SearchFrame::endLogLoad(bool loaded, const QString& message) {
  m_activity.logLoaderRunning = false;
  m_log->openPath.clear();
  // Next and the count line come back only when nothing was loaded and no result is shown; Back is
  // enabled in both cases.
  if (!loaded && m_activity.resultCount == 0) {
    m_back->setEnabled(true);
    m_next->setEnabled(true);
    m_countLine->clear();
  } else {
    m_back->setEnabled(true);
  }
  // An empty message shows no box, as after a declined question or a mode switch.
  if (!message.isEmpty()) MessageService::information(this, message);
  emit logLoadEnded(loaded);
}

}  // namespace dravel::app
