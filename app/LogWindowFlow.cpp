/*
 * Gives the search windows' Save Log and Load Log a log file path, the load's questions as message
 * boxes, and the selection a loaded log stands for. chooseLogFile asks the installed
 * LogFileChooser when one is set and otherwise runs a Qt file dialog, so tests can answer without
 * dialogs. WindowLoadQuestions builds each question from the log text pieces and returns the
 * user's answer. selectionOfLog takes the device path and disk number from the matched drive and
 * everything else from the log.
 */
#include "LogWindowFlow.h"

#include <QFileDialog>

#include "controls/MessageService.h"
#include "log/LogTexts.h"

namespace dravel::app {
namespace {

using controls::MessageAnswer;
using controls::MessageService;

LogFileChooser& installedChooser() {
  // Made on first use. An empty std::function here means the file dialogs are used.
  static LogFileChooser chooser;
  return chooser;
}

const QString kFilter = QStringLiteral("ZVT Files (*.ZVT)");

QString withExtension(QString path) {
  // An empty path (Cancel) stays empty. The dialog's default suffix only covers names without a
  // suffix, so "log.txt" becomes "log.txt.ZVT" here, while "run.zvt" is kept as it is.
  if (!path.isEmpty() && !path.endsWith(QStringLiteral(".ZVT"), Qt::CaseInsensitive)) path += QStringLiteral(".ZVT");
  return path;
}

}  // namespace

void setLogFileChooser(LogFileChooser chooser) { installedChooser() = std::move(chooser); }

QString chooseLogFile(QWidget* owner, bool saving) {
  if (const auto& chooser = installedChooser()) return chooser(owner, saving);
  if (saving) {
    QFileDialog dialog(owner, QString(), QString(), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ZVT"));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return withExtension(dialog.selectedFiles().front());
  }
  // Opening adds no extension, and an empty string again means Cancel.
  return QFileDialog::getOpenFileName(owner, QString(), QString(), kFilter);
}

bool WindowLoadQuestions::acceptLetter(const std::string& loggedPath, const std::string& foundPath) {
  const QString text = QString::fromUtf8(log::texts::kReplacedLetterStart) + QString::fromStdString(loggedPath) +
                       QString::fromUtf8(log::texts::kReplacedLetterMiddle) + QString::fromStdString(foundPath) +
                       QString::fromUtf8(log::texts::kReplacedEnd);
  return MessageService::question(m_owner, text);
}

bool WindowLoadQuestions::acceptDiskNumber(const std::string& logged, const std::string& found) {
  const QString text = QString::fromUtf8(log::texts::kReplacedDiskStart) + QString::fromStdString(logged) +
                       QString::fromUtf8(log::texts::kReplacedDiskMiddle) + QString::fromStdString(found) +
                       QString::fromUtf8(log::texts::kReplacedEnd);
  return MessageService::question(m_owner, text);
}

bool WindowLoadQuestions::switchMode(log::LogMode logged) {
  // Only a Yes answer switches. The text names the mode the log was written in.
  const char* text = logged == log::LogMode::Basic ? log::texts::kSwitchToBasic : log::texts::kSwitchToDeep;
  // Information icon with Yes and No, as the program has always asked it.
  return MessageService::show({m_owner, QStringLiteral("Message"), QString::fromUtf8(text),
                               controls::MessageIcon::Information, controls::MessageButtons::YesNo,
                               MessageAnswer::No, QString()}) == MessageAnswer::Yes;
}

partitions::SelectionRecord selectionOfLog(const log::RecoveryLog& log, const log::DriveMatch& drive) {
  partitions::SelectionRecord record;
  record.devicePath = drive.devicePath;
  record.driveKind = log.header.driveKind;
  record.currentDiskModel = log.header.diskModel;
  // The drive found now takes precedence. A drive number of -1 falls back to the log's number, so
  // -1 with a logged 2 gives 2.
  record.diskIndex = static_cast<std::uint16_t>(drive.diskNumber >= 0 ? drive.diskNumber : log.search.diskNumber);
  record.fileSystemName = log.search.fileSystem;
  record.firstSector = log.search.partitionFirstSector;
  record.endSector = log.search.lastSector;
  record.diskTotalSectors = log.search.diskTotalSectors;
  record.currentDiskDescriptor = log.identity.diskDescriptor;
  return record;
}

}  // namespace dravel::app
