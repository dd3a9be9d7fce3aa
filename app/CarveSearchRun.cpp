// The scan of the Signature and Video Search windows: the carving engine on
// a worker, its progress, the media-removed question, and the list of found
// files with its 2000-file rule.

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CMediaRemoved.h"
#include "CRawDlg.h"
#include "CarveSearchWindow.h"
#include "CarveTexts.h"
#include "DesktopOpen.h"
#include "FrameTexts.h"
#include "controls/CHideColumn.h"
#include "controls/MessageService.h"
#include "partitions/ScanStart.h"

namespace dravel::app {

using controls::MessageService;
using signature::CarvedFile;
using signature::CarvePass;
using signature::DeviceAnswer;

namespace {

// Interval of the GUI timer that copies the worker's progress into the sector label and the bar.
constexpr int kProgressTickMs = 150;
// The clearing window stays up this long before the found-files list is emptied and the waiting
// files are listed.
constexpr int kClearingPauseMs = 1000;
// Must equal the bar's range, which buildStepTwo sets to 0..1000.
constexpr int kBarSteps = 1000;

// Type table columns.
enum TypeColumn { kFileTypes, kFound, kName, kPath, kLastNumber, kCount, kFolderName, kIconIndex };

// Function-local static, so it stays empty until setFolderOpener installs one;
// openContainingFolder then falls back to QDesktopServices.
CarveSearchWindow::FolderOpener& folderOpener() {
  static CarveSearchWindow::FolderOpener installed;
  return installed;
}

}  // namespace

// The engine's progress, read by the window's timer.
class CarveProgress final : public ProgressSink {
 public:
  // Written on the worker and read by the GUI timer, hence the atomics; the first argument is not
  // used.
  void total(std::uint64_t, std::uint64_t low, std::uint64_t high) override {
    m_low = low;
    m_high = high;
  }
  void position(std::uint64_t, std::uint64_t shown) override { m_position = shown; }
  std::atomic<std::uint64_t> m_low{0};
  std::atomic<std::uint64_t> m_high{0};
  std::atomic<std::uint64_t> m_position{0};
};

// What the engine tells the window; every call comes from the worker.
class CarveSearchWindow::Observer final : public signature::CarveObserver {
 public:
  // Built inside the worker's job, so every callback below runs on the worker thread and reaches
  // the window only through m_post.
  Observer(CarveSearchWindow* window, const Worker<signature::CarveOutcome>::Post& post, std::stop_token stop,
           std::function<void(const CarvedFile&)> sink)
      : m_window(window), m_post(post), m_stop(std::move(stop)), m_sink(std::move(sink)) {}

  void passStarted(CarvePass pass, std::uint64_t, std::uint64_t) override {
    m_post([w = m_window, pass] { w->passStarted(pass); });
  }
  // The optional sink sees the file on the worker thread before the posted copy is listed on the
  // GUI thread.
  void fileCarved(const CarvedFile& file) override {
    if (m_sink) m_sink(file);
    m_post([w = m_window, file] { w->fileFound(file); });
  }
  // Asked on the GUI thread; a Stop meanwhile answers Cancel.
  DeviceAnswer deviceUnavailable(std::uint64_t) override {
    // Shared between the waiting worker and the posted GUI lambda; the shared_ptr keeps it alive
    // if the worker returns on a stop before the dialog is answered.
    struct Question {
      std::mutex mutex;
      std::condition_variable_any answered;
      std::optional<DeviceAnswer> answer;
    };
    auto question = std::make_shared<Question>();
    m_post([w = m_window, question] {
      const DeviceAnswer answer = w->askMediaRemoved();
      const std::lock_guard lock(question->mutex);
      question->answer = answer;
      question->answered.notify_all();
    });
    std::unique_lock lock(question->mutex);
    // The stop-token overload of wait returns false when a stop is requested before an answer
    // arrives, which gives Cancel.
    if (!question->answered.wait(lock, m_stop, [&] { return question->answer.has_value(); }))
      return DeviceAnswer::Cancel;
    return *question->answer;
  }

 private:
  CarveSearchWindow* m_window;
  Worker<signature::CarveOutcome>::Post m_post;
  std::stop_token m_stop;
  std::function<void(const CarvedFile&)> m_sink;
};

void CarveSearchWindow::setFolderOpener(FolderOpener opener) { folderOpener() = std::move(opener); }

// Stops and joins the worker first, because its job still holds this window through the Observer.
CarveSearchWindow::~CarveSearchWindow() {
  if (m_worker) {
    m_worker->requestStop();
    m_worker->waitUntilEnded();
    m_worker.reset();
  }
}

// From Next to the handling of the worker's result (the worker itself may
// still be returning then).
bool CarveSearchWindow::scanRunning() const { return m_scanning; }

// Does nothing without a chosen range or loaded databases, or while a scan runs; Next from step 1
// lands here.
void CarveSearchWindow::startScan() {
  if (!m_target || !m_databases || scanRunning()) return;
  if (m_target->first >= m_target->last) {
    MessageService::information(this, QString::fromUtf8(partitions::kEndSectorMessage.data()));
    return;
  }
  std::set<std::string> chosen;
  // Only the first two columns show; the hidden ones hold per-type state in the order of the
  // TypeColumn enum, which listNow and passStarted index by.
  QList<controls::ListColumn> columns{{QStringLiteral("File Types"), 60},       {QStringLiteral("No. of files found"), 100},
                                      {QStringLiteral("Name of file"), 0, true}, {QStringLiteral("Path of file saved"), 0, true},
                                      {QStringLiteral("LastfileNo"), 0, true},   {QStringLiteral("Count"), 0, true},
                                      {QStringLiteral("FolderName"), 0, true},   {QStringLiteral("ICON_INDX"), 0, true}};
  m_types->setColumns(columns);
  for (int i = 0; i < m_extensions->topLevelItemCount(); ++i) {
    const auto* item = m_extensions->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked) continue;
    const QString key = item->text(0).toUpper();
    chosen.insert(key.toStdString());
    // One row per checked extension, upper-cased, with found and count at 0 and the folder name
    // set to the type.
    m_types->appendRow({key, QStringLiteral("0"), {}, {}, QStringLiteral("0"), QStringLiteral("0"), key, {}});
  }
  // An empty choice is an error only in windows that let the user pick types.
  if (chosen.empty() && choosesTypes()) {
    MessageService::information(this, carve_texts::kSelectExtension);
    return;
  }
  const std::filesystem::path destination(m_destination->text().trimmed().toStdString());
  if (!destinationAccepted(destination)) {
    // The rows just added are dropped so that a later Next starts from an empty table.
    m_types->clearRows();
    return;
  }

  signature::CarveRequest request;
  request.open = signature::deviceOpener(m_target->devicePath);
  request.firstSector = m_target->first;
  request.lastSector = m_target->last;
  request.destination = destination;
  request.settings.searchName = m_kind.searchName.toStdString();
  request.settings.trim = m_trim->isChecked();
  // General records load now; the thorough ones load inside the worker only when the option is
  // checked, and the function stays empty otherwise.
  auto general = signature::loadRecords(m_databases->general, chosen);
  std::function<signature::RecordList()> thorough;
  if (m_thorough->isChecked())
    thorough = [file = m_databases->thorough, chosen] { return signature::loadRecords(file, chosen); };

  // A hook that may change the request; the base version returns an empty sink, which the Observer
  // skips.
  auto sink = prepareScan(request);
  enterStepTwo();
  m_listed = 0;
  m_waiting.clear();
  m_stopRequested = false;
  m_retryUntilDone = false;
  m_passLine->clear();
  m_rangeText->setText(carve_texts::sectorsScannedOfTotal(m_target->last));
  m_currentSector->setText(QString::number(m_target->first));
  m_bar->setValue(0);
  // Each scan gets a fresh progress object; the timer reads it through m_progress and the worker
  // keeps its own reference.
  m_progress = std::make_shared<CarveProgress>();
  // The timer is made once and reused across scans.
  if (m_progressTimer == nullptr) {
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressTickMs);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
      if (!m_progress) return;
      const std::uint64_t low = m_progress->m_low, high = m_progress->m_high, at = m_progress->m_position;
      // A zero position while low is set means the engine has not reported yet, so the label keeps
      // its start sector.
      if (at == 0 && low != 0) return;
      m_currentSector->setText(QString::number(at));
      // The +1 keeps the divisor non-zero for ranges under 1000 sectors. Example: low 0, high
      // 2,000,000 gives a divisor of 2001, so position 1,000,000 shows 499; with high 500 the
      // divisor is 1 and the clamp caps the value at 1000.
      if (high > low && at >= low)
        m_bar->setValue(static_cast<int>(std::min<std::uint64_t>(kBarSteps, (at - low) / ((high - low) / kBarSteps + 1))));
    });
  }
  m_progressTimer->start();
  activity().scanRunning = true;
  m_scanning = true;
  // One worker per window, reused by later scans.
  if (!m_worker) m_worker = std::make_unique<Worker<signature::CarveOutcome>>();
  m_worker->start(
      [this, request, general, thorough, sink, progress = m_progress](std::stop_token stop, const auto& post) {
        Observer observer(this, post, stop, sink);
        ScanContext context(stop, progress.get());
        return signature::carveSearch(request, general, thorough, observer, context);
      },
      [this](signature::CarveOutcome outcome) { scanFinished(outcome); });
}

std::function<void(const CarvedFile&)> CarveSearchWindow::prepareScan(signature::CarveRequest&) { return {}; }

QString CarveSearchWindow::passLineText(CarvePass pass) const {
  return pass == CarvePass::General ? carve_texts::generalPassLine(m_kind.searchName)
                                    : carve_texts::thoroughPassLine(m_kind.searchName);
}

// A thorough pass restarts each type's Count and folder name, while the found totals keep growing.
void CarveSearchWindow::passStarted(CarvePass pass) {
  m_passLine->setText(passLineText(pass));
  emit passShown();
  if (pass != CarvePass::Thorough) return;
  for (int row = 0; row < m_types->rowCount(); ++row) {
    auto* item = m_types->topLevelItem(row);
    item->setText(kCount, QStringLiteral("0"));
    item->setText(kFolderName, item->text(kFileTypes));
  }
}

// Undoes what startScan set: it stops the timer, clears both running flags, hides the progress and
// re-enables Back. Next stays disabled until enterStepOne.
void CarveSearchWindow::scanFinished(const signature::CarveOutcome& outcome) {
  if (m_progressTimer != nullptr) m_progressTimer->stop();
  activity().scanRunning = false;
  m_scanning = false;
  showProgress(false);
  setInfoLine(carve_texts::resultsText(m_kind.searchName));
  // The folder button appears only if the user is still on the results step.
  if (m_step == 2) m_openFolder->show();
  frameButton("back")->setEnabled(true);
  if (outcome.destinationError) MessageService::information(this, texts::kDestinationFull);
  // When the frame's Stop started this, the frame's part is finished only now that the worker has
  // ended.
  if (stopping()) finishStop();
  emit scanEnded();
}

// Only asks the worker to stop; scanFinished does the rest when the outcome arrives.
// m_stopRequested keeps list from starting another clearing.
void CarveSearchWindow::stopScanNow() {
  if (!scanRunning()) return;
  m_stop->setEnabled(false);
  showProgress(false);
  m_stopRequested = true;
  m_found->setEnabled(true);
  m_worker->requestStop();
}

// The frame's Stop (the window has its own button): the same stop, and the
// scan's end finishes the frame's part of it.
bool CarveSearchWindow::stopScan() {
  if (!scanRunning()) return false;
  stopScanNow();
  return true;
}

// Once the user picks retry-until-done, later removals retry without a dialog until the next scan
// resets the flag in startScan.
DeviceAnswer CarveSearchWindow::askMediaRemoved() {
  if (m_retryUntilDone) return DeviceAnswer::Retry;
  if (isMinimized()) showNormal();
  CMediaRemoved question(this);
  question.exec();
  // Cancel also marks the scan as stopping, so files past the list limit are dropped.
  if (question.cancelFlag() == CMediaRemoved::kCancel) {
    m_stopRequested = true;
    return DeviceAnswer::Cancel;
  }
  m_retryUntilDone = question.retryCode() == CMediaRemoved::kRetryUntilDone;
  return DeviceAnswer::Retry;
}

// While a clearing runs, files queue. At the limit the notice shows, and the file either queues
// before a clearing or, after a stop, is not listed.
void CarveSearchWindow::list(const CarvedFile& file) {
  if (m_clearing) {
    m_waiting.push_back(file);
    return;
  }
  if (m_found->count() >= kListLimit) {
    m_cleared->show();
    if (m_stopRequested) return;
    m_waiting.push_back(file);
    clearListThenGoOn();
    return;
  }
  listNow(file);
}

void CarveSearchWindow::runClearing(const QString& firstLine, const QString& secondLine, std::function<void()> clear,
                                    std::function<void()> then) {
  m_clearing = new CRawDlg(firstLine, secondLine, this);
  // Kept off so that closing the dialog cannot delete it before the timer's deleteLater.
  m_clearing->setAttribute(Qt::WA_DeleteOnClose, false);
  m_clearing->move(geometry().center() - m_clearing->rect().center());
  m_clearing->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Disabling the window blocks input during the pause; m_clearing being non-null is what makes
  // list queue files.
  setEnabled(false);
  QTimer::singleShot(kClearingPauseMs, this, [this, clear = std::move(clear), then = std::move(then)] {
    clear();
    QApplication::restoreOverrideCursor();
    m_clearing->hide();
    m_clearing->deleteLater();
    // Reset before then() runs, so the files listed there go to the list instead of back to the
    // queue.
    m_clearing = nullptr;
    setEnabled(true);
    raise();
    then();
  });
}

// The list is emptied behind the clearing window; files found meanwhile wait.
void CarveSearchWindow::clearListThenGoOn() {
  runClearing(carve_texts::kClearing, m_kind.clearedText, [this] { m_found->clear(); },
              [this] {
                // Moved out and reset first, because relisting can reach the limit again and start
                // a new clearing that queues into m_waiting.
                auto waiting = std::move(m_waiting);
                m_waiting.clear();
                for (const auto& file : waiting) list(file);
              });
}

void CarveSearchWindow::listNow(const CarvedFile& file) {
  const QString type = QString::fromStdString(file.extension);
  const QString name = QString::fromStdString(file.name);
  const QString path = QString::fromStdString(file.savedPath.string());
  QIcon icon;
  for (int row = 0; row < m_types->rowCount(); ++row) {
    auto* item = m_types->topLevelItem(row);
    // The type is matched case-insensitively against the upper-cased row keys. A file whose type
    // has no row is still listed, without an icon.
    if (item->text(kFileTypes).compare(type, Qt::CaseInsensitive) != 0) continue;
    item->setText(kFound, QString::number(item->text(kFound).toULongLong() + 1));
    item->setText(kName, name);
    item->setText(kPath, path);
    item->setText(kLastNumber, QString::number(file.number));
    // Set once, to the row where the type was first found.
    if (item->text(kIconIndex).isEmpty()) item->setText(kIconIndex, QString::number(row));
    // The type's icon, looked up for its first file only.
    if (item->icon(kFileTypes).isNull()) item->setIcon(kFileTypes, QFileIconProvider().icon(QFileInfo(name)));
    icon = item->icon(kFileTypes);
    break;
  }
  auto* entry = new QListWidgetItem(icon, name, m_found);
  entry->setData(Qt::UserRole, path);
  const QString said = QString::fromUtf8(signature::verdictName(file.verdict).data());
  entry->setToolTip(QString::fromStdString(file.description) + QStringLiteral("\n") + said + QStringLiteral(" – ") +
                    QString::number(file.length) + QStringLiteral(" bytes from sector ") +
                    QString::number(file.firstSector) + QStringLiteral("\n") + path);
  entry->setData(Qt::UserRole + 1, said);
  // Damaged files show in red and truncated ones in orange; others keep the default colour.
  if (file.verdict == signature::Verdict::Damaged) entry->setForeground(QColor(0xB0, 0x00, 0x00));
  if (file.verdict == signature::Verdict::Truncated) entry->setForeground(QColor(0xA0, 0x60, 0x00));
  // Scrolls only on every tenth entry, which keeps the cost of scrolling down during fast scans.
  if (m_found->count() % 10 == 0) m_found->scrollToItem(entry);
  ++m_listed;
  emit fileListed();
}

// Example: a destination of D:/out becomes D:/out/ followed by the search folder that
// signature::searchFolder names for this search.
QString CarveSearchWindow::containingFolder() const {
  QString folder = m_destination->text().trimmed();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QString::fromUtf8(signature::searchFolder(m_kind.searchName.toStdString()).c_str());
}

void CarveSearchWindow::openContainingFolder() {
  const QString folder = containingFolder();
  if (!QFileInfo(folder).isDir()) {
    MessageService::information(this, texts::kDoesNotExist);
    return;
  }
  if (const auto& opener = folderOpener()) {
    opener(folder);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CarveSearchWindow::openItem(QListWidgetItem* item) {
  if (item == nullptr || item->text().trimmed().isEmpty()) return;
  // Opens the saved path stored under Qt::UserRole, not the shown name.
  openWithDesktop(item->data(Qt::UserRole).toString(), this);
}

}  // namespace dravel::app
