#pragma once
// Opening a file with the program the desktop associates with its type, and
// offering a choice of program when there is none. Used for the user guide,
// for the temporary copies of recovered files and for the folder a save
// wrote to. A program that cannot be started is told to the user, naming
// the file and what failed; only a choice the user cancelled stays silent.

#include <QString>
#include <functional>

class QWidget;

namespace dravel::app {

enum class LaunchStatus {
  Started,    // a program took the file
  NoProgram,  // nothing is set up for its type
  Failed,     // a program is set up but could not be started
};

struct Launch {
  LaunchStatus status = LaunchStatus::NoProgram;
  QString why;  // Failed: what went wrong, for the message
  Launch(LaunchStatus s = LaunchStatus::NoProgram, QString reason = {}) : status(s), why(std::move(reason)) {}
  // true: started; false: no program (the choice of program follows).
  Launch(bool started) : status(started ? LaunchStatus::Started : LaunchStatus::NoProgram) {}
};

class DesktopOpen {
 public:
  // Hands the file to the desktop's program for its type.
  using Launcher = std::function<Launch(const QString& path)>;
  // Lets the user pick a program and runs it; false when none was run.
  using OpenWithHandler = std::function<bool(const QString& path, QWidget* owner)>;

  // "Does not exist." when the file is missing; otherwise the launcher, then
  // the Open With choice when no program is set up. A failure names
  // `shownName` (the file's own name when empty). True when a program was
  // started.
  static bool open(const QString& path, QWidget* owner, const QString& shownName = {});
  // The folder in the desktop's file manager; a failure is told.
  static bool openFolder(const QString& folder, QWidget* owner);

  // Replace the desktop and the Open With dialog (tests); empty restores them.
  static void setLauncher(Launcher launcher);
  static void setOpenWithHandler(OpenWithHandler handler);
};

inline bool openWithDesktop(const QString& path, QWidget* owner, const QString& shownName = {}) {
  return DesktopOpen::open(path, owner, shownName);
}

// Starts `command` (program, then arguments) apart from this program;
// empty when it started, else why not.
[[nodiscard]] QString startProgram(const QStringList& command);

// "Software Guide.html" in the folder of the running program.
[[nodiscard]] QString helpFilePath();

}  // namespace dravel::app
