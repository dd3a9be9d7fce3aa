#pragma once
// What the search windows' Save Log and Load Log work with: the workers
// that write, read and rebuild a log beside the window, the file dialogs
// (which tests answer), and the load's questions put to the user.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Worker.h"
#include "log/LogLoad.h"
#include "partitions/PartitionRecord.h"

class QWidget;

namespace dravel::app {

// A log read whole on the reader, or why the file did not read.
struct LogReadResult {
  log::LogRead read;
  int error = 0;  // errno of the open or read; then `read` is empty
};

struct LogRestoreResult {
  log::LoadOutcome outcome;
};

struct LogWork {
  Worker<int> saver;  // errno of the write, 0 when saved
  Worker<std::shared_ptr<LogReadResult>> reader;
  Worker<std::shared_ptr<LogRestoreResult>> restorer;
  QString openPath;        // to load once the drive tree is filled
  bool fromCommandLine = false;
  log::LoadInput input;    // of the load under way
  // The selection a loaded result stands for, so that its log can be saved again.
  std::optional<partitions::SelectionRecord> loadedSelection;
};

// Asks for a log file to save to (`saving`) or to open; empty on Cancel.
using LogFileChooser = std::function<QString(QWidget* owner, bool saving)>;
// Tests answer in place of the dialogs; an empty chooser restores them.
void setLogFileChooser(LogFileChooser chooser);
[[nodiscard]] QString chooseLogFile(QWidget* owner, bool saving);

// The load's questions, as message boxes over `owner`.
class WindowLoadQuestions final : public log::LoadQuestions {
 public:
  explicit WindowLoadQuestions(QWidget* owner) : m_owner(owner) {}
  bool acceptLetter(const std::string& loggedPath, const std::string& foundPath) override;
  bool acceptDiskNumber(const std::string& logged, const std::string& found) override;
  bool switchMode(log::LogMode logged) override;

 private:
  QWidget* m_owner;
};

// The selection a loaded log stands for (what saving it again writes).
[[nodiscard]] partitions::SelectionRecord selectionOfLog(const log::RecoveryLog& log, const log::DriveMatch& drive);

}  // namespace dravel::app
