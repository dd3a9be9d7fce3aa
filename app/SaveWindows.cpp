/*
 * Builds the small dialogs shown while recovered items are saved or opened, and fills them from
 * values the caller passes in. Each window lays out its widgets once in its constructor and gives
 * each a fixed object name. Later calls such as setTotals, showReport and showSummary only rewrite
 * text, bar values and visibility. Stop, Skip, the four file-exists choices and Open Destination
 * Folder are only reported as signals, so the windows never act on a save themselves. showAbove is
 * the shared way to place any of them over an owner window and show it.
 */
#include "SaveWindows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>

#include "DialogParts.h"
#include "FrameTexts.h"
#include "ProductInfo.h"
#include "storage/SizeText.h"

namespace dravel::app {
namespace {

// Every step bar runs from 0 to kBarSteps, so progress is shown in thousandths of its total rather
// than in raw counts that could exceed an int.
constexpr int kBarSteps = 1000;

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

QLabel* valueLabel(QWidget* parent, const QString& objectName) {
  // Starts at "0" so that a count shows before the first update arrives.
  auto* label = new QLabel(QStringLiteral("0"), parent);
  label->setObjectName(objectName);
  return label;
}

QLineEdit* readOnlyField(QWidget* parent, const QString& objectName) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  // Read-only, so the user can select and copy the text but cannot edit it.
  field->setReadOnly(true);
  return field;
}

QProgressBar* stepBar(QWidget* parent, const QString& objectName) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(objectName);
  bar->setRange(0, kBarSteps);
  // No percentage text on the bar, because the count label beside it already shows done and total.
  bar->setTextVisible(false);
  return bar;
}

// done / total in bar steps; a total of 0 shows an empty bar.
int steps(std::uint64_t done, std::uint64_t total) {
  // Guards the division below; an unknown or empty total leaves the bar empty.
  if (total == 0) return 0;
  // An overrun clamps to a full bar, so the value never leaves the bar's range.
  if (done >= total) return kBarSteps;
  // Computed in double so done * kBarSteps cannot overflow. For example, done 1 of total 3 gives
  // 333.3, truncated to 333 steps, and done 250 of 1000 gives 250.
  return static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kBarSteps);
}

// A bar with its caption and "%llu / %llu" on one row of the grid.
void addBarRow(QGridLayout* grid, int row, const QString& caption, QProgressBar* bar, QLabel* count) {
  // Caption in column 0, bar in column 1 and count in column 2, so the rows of the grid line up.
  grid->addWidget(new QLabel(caption, grid->parentWidget()), row, 0);
  grid->addWidget(bar, row, 1);
  grid->addWidget(count, row, 2);
}

}  // namespace

void showAbove(QDialog* window, const QWidget* owner) {
  // The size is settled first, because the centring below uses window->size().
  window->adjustSize();
  if (owner != nullptr) {
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(owner->window()->frameGeometry().center());
    window->move(frame.topLeft());
    // Creates the native window now, so that windowHandle() can exist and the transient parent can
    // be set before show; the null check covers a handle that is still absent.
    window->winId();
    if (window->windowHandle() != nullptr)
      window->windowHandle()->setTransientParent(owner->window()->windowHandle());
  }
  // Show, raise, then activate: the window comes up above the others and takes the focus.
  window->show();
  window->raise();
  window->activateWindow();
}

// ---- counting -------------------------------------------------------------

CountingWindow::CountingWindow() {
  setWindowTitle(productTitle());
  setObjectName(QStringLiteral("countingWindow"));
  auto* buttons = parts::buttonRow();
  auto* body = parts::iconAndBody(this, QStyle::SP_FileDialogContentsView, buttons);
  body->addWidget(parts::textLabel(this, texts::kCalculatingTotals, QStringLiteral("text")));
  auto* form = new QFormLayout;
  m_files = valueLabel(this, QStringLiteral("totalFiles"));
  m_folders = valueLabel(this, QStringLiteral("totalFolders"));
  form->addRow(texts::kTotalFiles, m_files);
  form->addRow(texts::kTotalFolders, m_folders);
  body->addLayout(form);
  auto* stop = parts::button(this, QStringLiteral("Stop"), QStringLiteral("stop"));
  buttons->addWidget(stop);
  // Stop only emits the signal; the window stays until its owner closes it.
  connect(stop, &QPushButton::clicked, this, &CountingWindow::stopRequested);
  setMinimumWidth(380);
}

void CountingWindow::setTotals(std::uint64_t files, std::uint64_t folders) {
  m_files->setText(QString::number(files));
  m_folders->setText(QString::number(folders));
}

// Escape and the close box come through reject(). Overriding it keeps the dialog open and only
// asks for a stop, leaving the closing to the owner.
void CountingWindow::reject() { emit stopRequested(); }

// ---- saving ---------------------------------------------------------------

SavingWindow::SavingWindow() {
  setWindowTitle(texts::kSavingFiles);
  setObjectName(QStringLiteral("savingWindow"));
  auto* outer = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_fileName = readOnlyField(this, QStringLiteral("fileName"));
  m_filePath = readOnlyField(this, QStringLiteral("filePath"));
  form->addRow(texts::kFileNameField, m_fileName);
  form->addRow(texts::kFilePathField, m_filePath);
  outer->addLayout(form);

  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  m_fileBar = stepBar(this, QStringLiteral("fileBar"));
  m_filesBar = stepBar(this, QStringLiteral("filesBar"));
  m_foldersBar = stepBar(this, QStringLiteral("foldersBar"));
  m_fileBytes = valueLabel(this, QStringLiteral("fileBytes"));
  m_filesCount = valueLabel(this, QStringLiteral("filesCount"));
  m_foldersCount = valueLabel(this, QStringLiteral("foldersCount"));
  addBarRow(grid, 0, texts::kRecoveredCurrentFile, m_fileBar, m_fileBytes);
  addBarRow(grid, 1, texts::kTotalFilesRecovered, m_filesBar, m_filesCount);
  addBarRow(grid, 2, texts::kTotalFoldersRecovered, m_foldersBar, m_foldersCount);

  m_gathering = parts::textLabel(this, texts::kGatheringClusters, QStringLiteral("gathering"));
  // Hidden until a report arrives with gathering set.
  m_gathering->hide();
  outer->addWidget(m_gathering);

  auto* buttons = parts::buttonRow();
  auto* stop = parts::button(this, QStringLiteral("Stop"), QStringLiteral("stop"));
  auto* skip = parts::button(this, QStringLiteral("Skip"), QStringLiteral("skip"));
  buttons->addWidget(stop);
  buttons->addWidget(skip);
  outer->addLayout(buttons);
  connect(stop, &QPushButton::clicked, this, &SavingWindow::stopRequested);
  connect(skip, &QPushButton::clicked, this, &SavingWindow::skipRequested);
  setMinimumWidth(520);
  // Starts from an empty report, so the fields are blank and every bar and count reads zero before
  // the first progress arrives.
  showReport(SaveReport{});
}

void SavingWindow::showReport(const SaveReport& report) {
  m_fileName->setText(report.fileName);
  m_filePath->setText(report.filePath);
  // The byte label clamps written to size, so a file that writes past its recorded size still
  // reads as size of size; steps() clamps the bar the same way.
  m_fileBytes->setText(texts::doneOfTotal(std::min(report.fileWritten, report.fileSize), report.fileSize));
  m_fileBar->setValue(steps(report.fileWritten, report.fileSize));
  m_filesCount->setText(texts::doneOfTotal(report.filesDone, report.filesTotal));
  m_filesBar->setValue(steps(report.filesDone, report.filesTotal));
  m_foldersCount->setText(texts::doneOfTotal(report.foldersDone, report.foldersTotal));
  m_foldersBar->setValue(steps(report.foldersDone, report.foldersTotal));
  m_gathering->setVisible(report.gathering);
}

// As in the counting window, closing only asks for a stop.
void SavingWindow::reject() { emit stopRequested(); }

// ---- the file-exists question ---------------------------------------------

FileExistsDialog::FileExistsDialog(const std::filesystem::path& target, const std::filesystem::path& suggested)
    : m_target(target), m_suggested(suggested) {
  setWindowTitle(texts::kFileExistsTitle);
  setObjectName(QStringLiteral("fileExistsDialog"));
  // Blocks input to every other window while it shows. There is no exec(), so the caller carries
  // on and learns the choice through answered.
  setWindowModality(Qt::ApplicationModal);
  auto* buttons = parts::buttonRow();
  auto* body = parts::iconAndBody(this, QStyle::SP_MessageBoxInformation, buttons);
  auto* form = new QFormLayout;
  auto* existing = readOnlyField(this, QStringLiteral("fileName"));
  existing->setText(pathText(target));
  m_newName = new QLineEdit(pathText(suggested), this);
  m_newName->setObjectName(QStringLiteral("newFileName"));
  form->addRow(texts::kExistingFileName, existing);
  form->addRow(texts::kNewFileName, m_newName);
  body->addLayout(form);
  m_applyToAll = new QCheckBox(texts::kApplyToAll, this);
  m_applyToAll->setObjectName(QStringLiteral("applyToAll"));
  body->addWidget(m_applyToAll);

  // The order of this table is the order of the buttons; each object name is the lowercased
  // caption, for example "rename".
  const std::pair<const char*, results::ExistsChoice> choices[] = {{"Overwrite", results::ExistsChoice::Overwrite},
                                                                   {"Skip", results::ExistsChoice::Skip},
                                                                   {"Rename", results::ExistsChoice::Rename},
                                                                   {"Cancel", results::ExistsChoice::Cancel}};
  for (const auto& [text, choice] : choices) {
    const QString caption = QString::fromLatin1(text);
    auto* b = parts::button(this, caption, caption.toLower());
    buttons->addWidget(b);
    // The choice is captured by value, so each button reports its own entry.
    connect(b, &QPushButton::clicked, this, [this, choice] { answer(choice); });
  }
  setMinimumWidth(520);
}

void FileExistsDialog::answer(results::ExistsChoice choice) {
  // Only the first answer counts: a later click or close after it emits nothing more.
  if (m_done) return;
  m_done = true;
  m_answer.choice = choice;
  // A ticked Apply to all is dropped for Cancel, so Cancel never carries applyToAll.
  m_answer.applyToAll = choice != results::ExistsChoice::Cancel && m_applyToAll->isChecked();
  // Only Rename sets renameTo; the other choices leave it empty.
  if (choice == results::ExistsChoice::Rename) {
    // A bare name stays beside the existing file; nothing typed keeps the suggestion.
    const std::filesystem::path typed(m_newName->text().trimmed().toStdString());
    if (typed.empty()) {
      m_answer.renameTo = m_suggested;
    } else {
      // Surrounding spaces are trimmed first. For example, with target /out/a.txt, a typed "b.txt"
      // gives /out/b.txt, while an absolute "/tmp/b.txt" is kept as it is.
      m_answer.renameTo = typed.is_absolute() ? typed : m_target.parent_path() / typed;
    }
  }
  // Hidden before emitting, so a receiver that checks visibility already sees the question gone.
  hide();
  emit answered(m_answer);
}

// The close box cancels, as the Cancel button does.
void FileExistsDialog::reject() { answer(results::ExistsChoice::Cancel); }

// ---- the summary ------------------------------------------------------------

namespace {

QListWidget* lineList(QWidget* parent, const QString& objectName) {
  auto* list = new QListWidget(parent);
  list->setObjectName(objectName);
  // The lines are for reading only.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  // Capped in height, so a long list scrolls instead of stretching the window.
  list->setMaximumHeight(140);
  return list;
}

void fill(QLabel* title, QListWidget* list, const QString& caption, const std::vector<std::string>& lines) {
  list->clear();
  for (const auto& line : lines) list->addItem(QString::fromStdString(line));
  // The count fills %1, for example "Not saved (3):".
  title->setText(caption.arg(lines.size()));
  // An empty list hides both the list and its title.
  title->setVisible(!lines.empty());
  list->setVisible(!lines.empty());
}

}  // namespace

SaveSummaryWindow::SaveSummaryWindow() {
  setObjectName(QStringLiteral("saveSummary"));
  // Modeless, so it does not block the window behind it.
  setModal(false);
  auto* buttons = parts::buttonRow();
  auto* body = parts::iconAndBody(this, QStyle::SP_DialogSaveButton, buttons);
  m_headline = parts::textLabel(this, QString(), QStringLiteral("headline"), 4);
  m_written = parts::textLabel(this, QString(), QStringLiteral("written"));
  m_failuresTitle = parts::textLabel(this, QString(), QStringLiteral("failuresTitle"));
  m_failures = lineList(this, QStringLiteral("failures"));
  m_notesTitle = parts::textLabel(this, QString(), QStringLiteral("notesTitle"));
  m_notes = lineList(this, QStringLiteral("notes"));
  for (QWidget* w : std::initializer_list<QWidget*>{m_headline, m_written, m_failuresTitle, m_failures, m_notesTitle,
                                                    m_notes})
    body->addWidget(w);
  m_openFolder = parts::button(this, QStringLiteral("Open Destination Folder"), QStringLiteral("openFolder"));
  auto* close = parts::button(this, QStringLiteral("Close"), QStringLiteral("close"));
  // Enter presses Close.
  close->setDefault(true);
  buttons->addWidget(m_openFolder);
  buttons->addWidget(close);
  connect(m_openFolder, &QPushButton::clicked, this, &SaveSummaryWindow::openFolderRequested);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  setMinimumWidth(520);
}

void SaveSummaryWindow::showSummary(const results::SaveSummary& summary, const QString& destination) {
  m_destination = destination;
  // Aborted takes precedence: a stopped save gets the stopped headline even if failures exist, and
  // "Every selected file was saved." needs both no abort and no failures.
  const bool complete = !summary.aborted && summary.failures.empty();
  setWindowTitle(summary.aborted ? QStringLiteral("Save stopped") : QStringLiteral("Save finished"));
  m_headline->setText(complete ? QStringLiteral("Every selected file was saved.")
                               : summary.aborted ? QStringLiteral("The save ended before every file was saved.")
                                                 : QStringLiteral("Some files could not be saved."));
  // For example: "12 files written, 5000 bytes (4.9 KB), in 3 folders below /out." The
  // human-readable size comes from formatSize, with its surrounding spaces trimmed.
  QString written = QStringLiteral("%1 files written, %2 bytes (%3), in %4 folders below %5.")
                        .arg(summary.filesWritten)
                        .arg(summary.bytesWritten)
                        .arg(QString::fromStdString(storage::formatSize(summary.bytesWritten)).trimmed())
                        .arg(summary.foldersCreated)
                        .arg(destination);
  // The skipped sentence appears only when at least one file was skipped.
  if (summary.filesSkipped > 0) written += QStringLiteral(" %1 files were skipped.").arg(summary.filesSkipped);
  m_written->setText(written);
  fill(m_failuresTitle, m_failures, QStringLiteral("Not saved (%1):"), summary.failures);
  fill(m_notesTitle, m_notes, QStringLiteral("Saved with zeros where the medium could not be read (%1):"),
       summary.notes);
  // Resized after the text and list visibility have changed, since either can alter the height.
  adjustSize();
}

// ---- opening ----------------------------------------------------------------

OpeningWindow::OpeningWindow(std::uint64_t size) {
  // The title is the fixed opening text followed by the trimmed size text.
  setWindowTitle(texts::kOpeningFile + QString::fromStdString(storage::formatSize(size)).trimmed());
  setObjectName(QStringLiteral("openingWindow"));
  auto* buttons = parts::buttonRow();
  auto* body = parts::iconAndBody(this, QStyle::SP_FileIcon, buttons);
  body->addWidget(parts::textLabel(this, texts::kOpeningTakesAWhile, QStringLiteral("text")));
  auto* busy = new QProgressBar(this);
  // A range of 0 to 0 makes the bar a busy indicator with no position.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  body->addWidget(busy);
  setMinimumWidth(340);
}

}  // namespace dravel::app
