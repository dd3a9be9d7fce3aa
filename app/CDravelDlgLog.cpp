// The main window's part in recovery logs: a log given on the command line
// opens the window of its mode, which loads it behind the splash; a log of
// the other mode, chosen in a search window, reopens in that mode's window.

#include <span>

#include "CDravelDlg.h"
#include "controls/MessageService.h"
#include "log/LogFile.h"
#include "log/LogTexts.h"
#include "log/RecoveryLogFormat.h"

namespace dravel::app {

using controls::MessageService;
using storage::RecoveryMode;

void CDravelDlg::openCommandLineLog() {
  if (m_commandLineLog.isEmpty()) return;
  const auto bytes = log::readLogFile(m_commandLineLog.toStdString());
  if (!bytes) {
    // A log that cannot be opened ends the program without a word.
    emit exitConfirmed();
    return;
  }
  // The header alone chooses the window; the window reads the rest.
  const auto header = log::readLogHeader(ByteView(std::span(bytes->data(), bytes->size())));
  if (!header) {
    m_commandLineLog.clear();
    m_logLoaded = true;
    MessageService::information(this, QString::fromUtf8(log::texts::kDamaged));
    return;
  }
  openWithLog(header->mode == 2 ? RecoveryMode::Deep : RecoveryMode::Basic, m_commandLineLog);
}

void CDravelDlg::openWithLog(RecoveryMode mode, const QString& path) {
  const QString keep = m_commandLineLog;
  launch(mode);
  // The launch forgets the command-line path, as a mode button does; the
  // splash waits for it until the log has loaded.
  m_commandLineLog = keep;
  m_pendingLog = path;
}

void CDravelDlg::searchWindowLogEnded(bool /*loaded*/) {
  m_logLoading = false;
  m_logLoaded = true;
  m_commandLineLog.clear();
}

void CDravelDlg::switchWindowForLog(const QString& path) {
  const RecoveryMode other = m_mode == RecoveryMode::Deep ? RecoveryMode::Basic : RecoveryMode::Deep;
  if (m_searchWindow) {
    m_searchWindow->hide();
    m_searchWindow->deleteLater();
    m_searchWindow = nullptr;
  }
  openWithLog(other, path);
}

}  // namespace dravel::app
