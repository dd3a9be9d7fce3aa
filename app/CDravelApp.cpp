/*
 * Turns the command line into start options and then runs the program's window loop. prepare must
 * come first: it installs the device namespace that later code reads, and it returns nothing on
 * bad usage without installing it. run loads the shared fonts, registers the log file type and
 * checks the signature databases, ending at once if one is missing. It then shows the main window,
 * with a splash when a log was given. The command-line log and the start mode are queued to run
 * after the event loop starts.
 */
#include "CDravelApp.h"

#include <QApplication>
#include <QTimer>
#include <memory>

#include "CDravelDlg.h"
#include "CSplash.h"
#include "FontSet.h"
#include "controls/MessageService.h"
#include "platform/DeviceNamespace.h"
#include "platform/DeviceOptions.h"
#include "platform/LogTypeRegistration.h"
#include "platform/System.h"
#include "ProductInfo.h"
#include "signature/SignatureDatabase.h"
#include <algorithm>

namespace dravel::app {
namespace {

// The windows a mode opens.
std::optional<storage::RecoveryMode> modeNamed(const std::string& name) {
  // Only these exact lowercase words match, so "Deep" or "DEEP" gives nullopt, and prepare reports
  // that as an unknown mode.
  if (name == "basic") return storage::RecoveryMode::Basic;
  if (name == "deep") return storage::RecoveryMode::Deep;
  if (name == "photo") return storage::RecoveryMode::Photo;
  if (name == "signature") return storage::RecoveryMode::Signature;
  if (name == "video") return storage::RecoveryMode::Video;
  return std::nullopt;
}

}  // namespace

QString usageText() {
  return QStringLiteral(
      "Usage: dravel [--image FILE]... [--images-only] [--mode MODE] [LOG.ZVT]\n"
      "  --image FILE    attach a disk image as a removable disk (repeatable)\n"
      "  --images-only   hide the machine's own block devices\n"
      "  --mode MODE     open a search window at once: basic, deep, photo, signature or video\n"
      "  LOG.ZVT         a recovery log to open at start\n");
}

// Device options are parsed first, and only what parseDeviceOptions leaves in rest is searched for
// --mode. For example, if rest is ["--mode", "deep", "log.zvt"], startMode becomes Deep and the
// log text becomes "log.zvt".
std::optional<StartOptions> CDravelApp::prepare(const QStringList& arguments, QString& error) {
  std::vector<std::string> args;
  for (const auto& a : arguments) args.push_back(a.toStdString());
  auto parsed = platform::parseDeviceOptions(args);
  if (!parsed.error.empty()) {
    error = QString::fromStdString(parsed.error);
    return std::nullopt;
  }
  std::optional<storage::RecoveryMode> startMode;
  std::vector<std::string> words = parsed.rest;
  // Only the first --mode is taken out. A second one stays among the words that make up the log
  // text.
  if (const auto it = std::find(words.begin(), words.end(), "--mode"); it != words.end()) {
    if (it + 1 == words.end()) {
      error = QStringLiteral("--mode needs a value");
      return std::nullopt;
    }
    startMode = modeNamed(*(it + 1));
    if (!startMode) {
      error = QStringLiteral("unknown mode '") + QString::fromStdString(*(it + 1)) + QStringLiteral("'");
      return std::nullopt;
    }
    // Both the flag and its value are erased so that neither ends up in the log path.
    words.erase(it, it + 2);
  }
  std::string rest;
  // The remaining words are joined with single spaces into one string, and commandLineLogPath
  // derives the log path from it.
  for (const auto& a : words) rest += (rest.empty() ? "" : " ") + a;
  // The devices are installed only after every usage check has passed. The error returns above
  // leave the current devices as they were.
  platform::setCurrentDevices(std::make_shared<platform::DeviceNamespace>(parsed.options));
  StartOptions options;
  options.commandLineLog = QString::fromStdString(platform::commandLineLogPath(rest));
  options.startMode = startMode;
  return options;
}

int CDravelApp::run(const StartOptions& options) {
  // The font is thrown away; the call is made only for its effect.
  static_cast<void>(sharedFont(1));  // the whole set, once, before any window
  // A failed registration only shows a notice; start-up goes on.
  if (options.registerLogType &&
      !platform::registerLogFileType(platform::programPath(), platform::xdgDataHome())) {
    controls::MessageService::information(nullptr, QString::fromUtf8(platform::kLogTypeFailureMessage));
  }

  // The Signature Search cannot run without its databases: the program ends.
  if (const auto missing = signature::checkDatabasesAtStartup(signature::databaseFolder())) {
    // The only button is Ok. The process then returns 0 before any window is built.
    controls::MessageService::show({nullptr, productTitle(),
                                    QString::fromStdString(signature::databaseErrorMessage(*missing)),
                                    controls::MessageIcon::Information, controls::MessageButtons::Ok,
                                    controls::MessageAnswer::Ok, {}});
    return 0;
  }

  // main lives on run's stack for the whole event loop. The lambdas below capture it by reference,
  // which holds because exec returns before main is destroyed.
  CDravelDlg main;
  main.setCommandLineLogPath(options.commandLineLog);
  std::unique_ptr<CSplash> splash;
  // The splash exists only when a log was named. It polls main through these two callbacks rather
  // than holding main itself.
  if (!options.commandLineLog.isEmpty()) {
    splash = std::make_unique<CSplash>();
    splash->commandLineLogEmpty = [&main] { return main.commandLineLogPath().isEmpty(); };
    splash->takeLogLoaded = [&main] { return main.takeLogLoaded(); };
    splash->show();
  }
  // This is the only place the loop is ended with 0 from the main window's side.
  QObject::connect(&main, &CDravelDlg::exitConfirmed, qApp, [] { QCoreApplication::exit(0); });
  main.show();
  // A zero-delay timer lets the window show before the log is read. This call is queued before the
  // mode launch, so a log that opens a window sets the launch guards, and the --mode launch then
  // returns without doing anything.
  QTimer::singleShot(0, &main, &CDravelDlg::openCommandLineLog);
  if (options.startMode) {
    const auto mode = *options.startMode;
    QTimer::singleShot(0, &main, [&main, mode] { main.launch(mode); });
  }
  return QApplication::exec();
}

}  // namespace dravel::app
