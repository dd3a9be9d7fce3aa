#pragma once
// Opening a recovered file from the content list: its content is copied on
// a worker into this user's temporary-copies folder behind the "Opening
// File" window, with the search window disabled, and the copy is handed to
// the desktop. One Open at a time.

#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>

#include "SaveWindows.h"
#include "Worker.h"
#include "results/RecoveredResult.h"

namespace dravel::app {

class SearchFrame;

class OpenCommand : public QObject {
  Q_OBJECT
 public:
  // Where the temporary-copies folder is made (tests); empty restores the
  // system's temporary folder.
  static void setTemporaryBase(std::filesystem::path base);

  explicit OpenCommand(SearchFrame& frame);
  // Stops a running copy and waits for it.
  ~OpenCommand() override;
  OpenCommand(const OpenCommand&) = delete;
  OpenCommand& operator=(const OpenCommand&) = delete;

  // Starts copying a file row; false while an Open runs.
  bool start(std::shared_ptr<results::RecoveredResult> result, const results::ContentRow& row);
  [[nodiscard]] bool running() const { return m_worker.busy(); }
  // Stops a running copy, waits for it and shows nothing more (the window is going).
  void shutdown();

  // Null while not shown.
  [[nodiscard]] OpeningWindow* window() const {
    return m_window != nullptr && m_window->isVisible() ? m_window.get() : nullptr;
  }

 signals:
  // The copy was made (or not) and handed to the desktop; the window is enabled again.
  void finished(bool opened);

 private:
  void copyEnded(const std::optional<std::filesystem::path>& copy, const QString& shownName);

  SearchFrame& m_frame;
  std::unique_ptr<OpeningWindow> m_window;
  // Last: it goes first, so that nothing it posted outlives what it reports to.
  Worker<std::optional<std::filesystem::path>> m_worker;
};

}  // namespace dravel::app
