/*
 * Opens a file or folder with the desktop's program for its type, and offers a chooser when no
 * program is set for the type. For a path, launch asks xdg-mime for the default entry of its MIME
 * type or an ancestor type, reads that desktop entry, expands its Exec line and starts it
 * detached, so a missing program is reported rather than passing silently. When any link of that
 * chain is unavailable it hands the path to QDesktopServices. Tests can replace the launcher and
 * the open-with handler through function-local statics; an empty replacement brings back the
 * built-in behaviour.
 */
#include "DesktopOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "DesktopEntries.h"
#include "FrameTexts.h"
#include "OpenWithDialog.h"
#include "controls/MessageService.h"

namespace dravel::app {
namespace {

// Each xdg-mime call may wait up to 3 s, and one call is made per type until one answers.
constexpr int kQueryTimeoutMs = 3000;

// The desktop file id xdg-mime names for the path's type or one of its
// parents; empty when none. Nullopt when there is no way to ask (no
// xdg-mime): the desktop is trusted then.
std::optional<QString> defaultApplicationId(const QString& path) {
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return std::nullopt;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  // The exact type comes first, then its ancestors, so a subtype with no default of its own takes
  // its parent's.
  QStringList types{type.name()};
  types += type.allAncestors();
  for (const QString& name : types) {
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), name});
    // A timeout or a crash counts as having no way to ask, which leads to the desktop fallback
    // rather than to NoProgram.
    if (!query.waitForFinished(kQueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit) return std::nullopt;
    const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // Empty output means no default for this type, and the loop moves on to the next ancestor.
    if (!id.isEmpty()) return id;
  }
  return QString();
}

// The entry of a desktop file id, from the first applications folder that has it.
std::optional<DesktopApplication> findEntry(const QString& id) {
  for (const QString& folder : applicationFolders()) {
    // Each dash is first read as a folder separator ("foo-bar.desktop" is tried as
    // foo/bar.desktop), then the plain id is tried in the same folder.
    QFile file(folder + QLatin1Char('/') + QString(id).replace(QLatin1Char('-'), QLatin1Char('/')));
    if (!file.exists()) file.setFileName(folder + QLatin1Char('/') + id);
    // A folder with no readable candidate is skipped.
    if (!file.open(QIODevice::ReadOnly)) continue;
    // The first readable file decides the result; later folders are not consulted.
    return parseDesktopEntry(QString::fromUtf8(file.readAll()));
  }
  return std::nullopt;
}

Launch viaDesktopServices(const QString& path) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return {LaunchStatus::Started};
  return {LaunchStatus::Failed, QStringLiteral("the desktop could not start a program for it")};
}

// The program set up for the type is started here, so that a program that
// is missing or cannot run is known (xdg-open would "succeed" regardless).
Launch desktopLaunch(const QString& path) {
  const auto id = defaultApplicationId(path);
  if (!id) return viaDesktopServices(path);
  // No program for the type or any ancestor: NoProgram, which makes open() offer the chooser.
  if (id->isEmpty()) return {LaunchStatus::NoProgram};
  const auto entry = findEntry(*id);
  if (!entry) return viaDesktopServices(path);  // an entry we cannot read: the desktop may
  const QStringList command = expandExec(entry->exec, path);
  // An Exec line that expands to nothing is left to the desktop.
  if (command.isEmpty()) return viaDesktopServices(path);
  const QString why = startProgram(command);
  if (why.isEmpty()) return {LaunchStatus::Started};
  return {LaunchStatus::Failed, texts::programNotStarted(entry->name, why)};
}

bool openWithChoice(const QString& path, QWidget* owner, const QString& shownName) {
  OpenWithDialog dialog(path, readDesktopApplications(applicationFolders()), owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList command = dialog.command();
  // An accepted dialog that names no command is treated like a cancel.
  if (command.isEmpty()) return false;
  const QString why = startProgram(command);
  if (why.isEmpty()) return true;
  // The failure is reported here, so the caller only sees false.
  controls::MessageService::information(owner, texts::openFailed(shownName, texts::programNotStarted(command.front(), why)));
  return false;
}

DesktopOpen::Launcher& launcher() {
  // Empty until setLauncher installs one, and launch() uses desktopLaunch while it is empty.
  static DesktopOpen::Launcher installed;
  return installed;
}

DesktopOpen::OpenWithHandler& openWithHandler() {
  static DesktopOpen::OpenWithHandler installed;
  return installed;
}

Launch launch(const QString& path) { return launcher() ? launcher()(path) : desktopLaunch(path); }

}  // namespace

QString startProgram(const QStringList& command) {
  if (command.isEmpty()) return QStringLiteral("no program was named");
  const QString program = command.front();
  const QString found = QStandardPaths::findExecutable(program);
  // Accepts a name found on PATH, such as "viewer", or a path to an executable file checked
  // directly.
  if (found.isEmpty() && !QFileInfo(program).isExecutable()) return QStringLiteral("it is not installed");
  QProcess process;
  process.setProgram(found.isEmpty() ? program : found);
  process.setArguments(command.mid(1));
  // The started program runs on its own and is not waited for; an empty string means success.
  if (process.startDetached()) return {};
  const QString why = process.errorString();
  // Qt's generic "Unknown error" is replaced by plainer wording.
  return why.isEmpty() || why == QStringLiteral("Unknown error") ? QStringLiteral("it could not be run") : why;
}

bool DesktopOpen::open(const QString& path, QWidget* owner, const QString& shownName) {
  // Folders and missing paths both fail this check and are reported alike as not existing.
  if (!QFileInfo(path).isFile()) {
    controls::MessageService::information(owner, texts::kDoesNotExist);
    return false;
  }
  const QString name = shownName.isEmpty() ? QFileInfo(path).fileName() : shownName;
  const Launch launched = launch(path);
  switch (launched.status) {
    case LaunchStatus::Started: return true;
    case LaunchStatus::Failed:
      controls::MessageService::information(owner, texts::openFailed(name, launched.why));
      return false;
    // Only NoProgram goes on to the open-with chooser or the installed handler.
    case LaunchStatus::NoProgram: break;
  }
  return openWithHandler() ? openWithHandler()(path, owner) : openWithChoice(path, owner, name);
}

bool DesktopOpen::openFolder(const QString& folder, QWidget* owner) {
  if (!QFileInfo(folder).isDir()) {
    controls::MessageService::information(owner, texts::kDoesNotExist);
    return false;
  }
  // Folders take the same launch path, so an installed launcher handles them too.
  const Launch launched = launch(folder);
  if (launched.status == LaunchStatus::Started) return true;
  // A folder has no chooser to fall back on, so NoProgram is reported as a missing file manager.
  const QString why = launched.status == LaunchStatus::Failed ? launched.why : texts::kNoFileManager;
  controls::MessageService::information(owner, texts::openFailed(QDir::toNativeSeparators(folder), why));
  return false;
}

void DesktopOpen::setLauncher(Launcher replacement) { launcher() = std::move(replacement); }

void DesktopOpen::setOpenWithHandler(OpenWithHandler replacement) { openWithHandler() = std::move(replacement); }

// Built from the executable's folder, so the guide must sit beside the program.
QString helpFilePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/Software Guide.html"); }

}  // namespace dravel::app
