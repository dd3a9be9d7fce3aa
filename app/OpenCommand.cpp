/*
 * Copies one recovered file row into a temporary-copies folder on m_worker and opens the copy with
 * the desktop. start puts up the opening window, disables the search frame and sets the wait
 * cursor. copyEnded, or shutdown when the copy is dropped, undoes those three. A copy that fails,
 * including by exception, shows the "Does not exist" message instead.
 */
#include "OpenCommand.h"

#include <QApplication>

#include "DesktopOpen.h"
#include "FrameTexts.h"
#include "SearchFrame.h"
#include "controls/MessageService.h"
#include "platform/System.h"
#include "platform/TemporaryCopies.h"
#include "results/SaveJob.h"

namespace dravel::app {
namespace {

std::filesystem::path& temporaryBase() {
  static std::filesystem::path base;
  return base;
}

// The copy of one row in this user's own folder; nullopt when the folder
// cannot be trusted or the content cannot be read.
std::optional<std::filesystem::path> makeCopy(results::RecoveredResult& result, const results::ContentRow& row,
                                              std::stop_token stop) {
  // An empty base, the default, means the system's temporary folder.
  const auto base = temporaryBase().empty() ? platform::temporaryFolder() : temporaryBase();
  const auto folder = platform::temporaryCopiesFolder(base);
  // Nothing is written when the copies folder cannot be prepared.
  if (!platform::prepareTemporaryCopiesFolder(folder)) return std::nullopt;
  try {
    return results::writeTemporaryCopy(result, row, folder, std::move(stop));
  } catch (const std::exception&) {
    return std::nullopt;  // out of memory or the like: said as "Does not exist."
  }
}

}  // namespace

void OpenCommand::setTemporaryBase(std::filesystem::path base) { temporaryBase() = std::move(base); }

OpenCommand::OpenCommand(SearchFrame& frame) : m_frame(frame) {}

OpenCommand::~OpenCommand() { shutdown(); }

bool OpenCommand::start(std::shared_ptr<results::RecoveredResult> result, const results::ContentRow& row) {
  // A null result or a running Open starts nothing and changes no state.
  if (running() || result == nullptr) return false;
  m_window = std::make_unique<OpeningWindow>(row.size);
  m_frame.setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  showAbove(m_window.get(), &m_frame);
  const QString shownName = QString::fromStdString(row.name);
  return m_worker.start(
      [result = std::move(result), row](std::stop_token stop, const GuiPost&) {
        return makeCopy(*result, row, std::move(stop));
      },
      [this, shownName](std::optional<std::filesystem::path> copy) { copyEnded(copy, shownName); });
}

void OpenCommand::copyEnded(const std::optional<std::filesystem::path>& copy, const QString& shownName) {
  m_window->hide();
  m_frame.setEnabled(true);
  // Pairs with the setOverrideCursor call in start.
  QApplication::restoreOverrideCursor();
  bool opened = false;
  if (copy) {
    opened = openWithDesktop(QString::fromStdString(copy->string()), &m_frame, shownName);
  } else {
    controls::MessageService::information(&m_frame, texts::kDoesNotExist);
  }
  emit finished(opened);
}

void OpenCommand::shutdown() {
  if (!m_worker.busy()) return;
  m_worker.abandon();
  m_worker.waitUntilEnded();
  if (m_window) m_window->hide();
  m_frame.setEnabled(true);
  QApplication::restoreOverrideCursor();
}

}  // namespace dravel::app
