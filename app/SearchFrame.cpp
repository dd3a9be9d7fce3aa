/*
 * Builds the search window's widgets and switches them between the drive selection, scanning and
 * results phases. The constructor lays out the window and then enters the drive selection. Each
 * enter…Phase method sets which widgets show, which buttons are enabled and the hint text. Those
 * settings hold until another phase method changes them. Closing runs a log-save question and an
 * exit question; Escape, Enter and Ctrl+Break are swallowed, and reject() is a no-op, so leaving
 * always goes through those questions.
 */
#include "SearchFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CAbout_Dlg.h"
#include "CHelp.h"
#include "DialogParts.h"
#include "FontSet.h"
#include "FrameTexts.h"
#include "LogWindowFlow.h"
#include "PartitionSearchStatus.h"
#include "controls/CColorStatic.h"
#include "controls/CTreeClass.h"
#include "controls/MessageService.h"

namespace dravel::app {
namespace {

using controls::MessageService;

// Auto-default is off so a focused button is not pressed by Enter, which keyPressEvent swallows
// anyway. The object name makes the button findable by name.
QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// buildLayout must run first, since entering the drive selection phase sets texts and visibility
// on the widgets it creates.
SearchFrame::SearchFrame(storage::RecoveryMode mode, const QString& title, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_log(std::make_unique<LogWork>()) {
  setWindowTitle(title);
  setObjectName(title);
  buildLayout();
  enterDriveSelectionPhase();
}

// Raises the stop flag so a running scan's job, which polls it, can end before the members below
// are destroyed. m_fillWorker, declared last, is destroyed first.
SearchFrame::~SearchFrame() { raiseStop(); }

void SearchFrame::buildLayout() {
  resize(940, 620);
  auto* outer = new QVBoxLayout(this);

  outer->addWidget(parts::titleBand(this));

  auto* split = new QSplitter(Qt::Horizontal, this);
  // The left side is a stack: the drive page for the drive selection and the result tree after
  // Next. The phase methods switch between them with setCurrentWidget.
  m_treeStack = new QStackedWidget(split);
  // The drive tree with what adds to it beneath: shown in the drive selection only.
  m_drivePage = new QWidget(m_treeStack);
  auto* drivePage = new QVBoxLayout(m_drivePage);
  drivePage->setContentsMargins(0, 0, 0, 0);
  m_driveTree = new controls::CTreeClass(m_drivePage);
  m_driveTree->setObjectName(QStringLiteral("driveTree"));
  m_resultTree = new controls::CTreeClass(m_treeStack);
  m_resultTree->setObjectName(QStringLiteral("resultTree"));
  m_attachImage = makeButton(QStringLiteral("Attach Disk Image…"), "attachImage", m_drivePage);
  m_attachImage->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
  m_attachImage->setToolTip(QStringLiteral("Add a disk image file as a removable disk, read-only"));
  auto* attachRow = new QHBoxLayout;
  attachRow->addWidget(m_attachImage);
  attachRow->addStretch(1);
  drivePage->addWidget(m_driveTree, 1);
  drivePage->addLayout(attachRow);
  connect(m_attachImage, &QPushButton::clicked, this, &SearchFrame::attachImage);
  m_treeStack->addWidget(m_drivePage);
  m_treeStack->addWidget(m_resultTree);
  // The view is rebuilt here around the real tree; until this line the member holds a view made
  // from nullptr.
  m_driveView = DriveTreeView(m_driveTree);

  auto* right = new QWidget(split);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  m_heading = new QLabel(texts::kSelectDriveHeading, right);
  m_heading->setObjectName(QStringLiteral("heading"));
  m_heading->setFont(sharedFont(1));
  m_list = new controls::CHideColumn(right);
  m_list->setObjectName(QStringLiteral("infoList"));
  m_listBar = new QWidget(right);
  m_listBar->setObjectName(QStringLiteral("listBar"));
  m_listBarLayout = new QHBoxLayout(m_listBar);
  m_listBarLayout->setContentsMargins(0, 0, 0, 0);
  m_extraWidget = new QWidget(right);
  m_extraArea = new QVBoxLayout(m_extraWidget);
  m_extraArea->setContentsMargins(0, 0, 0, 0);
  m_countLine = new QLabel(right);
  m_countLine->setObjectName(QStringLiteral("countLine"));
  m_resultNote = new QLabel(right);
  m_resultNote->setObjectName(QStringLiteral("resultNote"));
  m_resultNote->setTextFormat(Qt::PlainText);
  m_resultNote->setStyleSheet(QStringLiteral("color: #9a3412;"));
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(m_countLine);
  countRow->addWidget(m_resultNote, 1);
  m_currentFolder = new QGroupBox(QStringLiteral("Current Folder"), right);
  auto* folderLayout = new QVBoxLayout(m_currentFolder);
  m_currentFolderPath = new QLabel(m_currentFolder);
  m_currentFolderPath->setObjectName(QStringLiteral("currentFolderPath"));
  m_currentFolderPath->setTextFormat(Qt::PlainText);
  folderLayout->addWidget(m_currentFolderPath);
  m_problems = new QLabel(right);
  m_problems->setObjectName(QStringLiteral("deviceProblems"));
  m_problems->setWordWrap(true);
  m_problems->setTextFormat(Qt::PlainText);
  m_problems->setStyleSheet(QStringLiteral("color: #8a4b00;"));
  m_problems->hide();
  // Top to bottom: heading, device problems, list bar, the list (the only item with stretch, so it
  // takes spare height), partition status, the window's extra area, progress area, count row and
  // current folder box.
  rightLayout->addWidget(m_heading);
  rightLayout->addWidget(m_problems);
  rightLayout->addWidget(m_listBar);
  rightLayout->addWidget(m_list, 1);
  m_partitionStatus = new PartitionSearchStatus(right);
  rightLayout->addWidget(m_partitionStatus);
  rightLayout->addWidget(m_extraWidget);
  rightLayout->addWidget(buildProgressArea());
  rightLayout->addLayout(countRow);
  rightLayout->addWidget(m_currentFolder);
  split->addWidget(m_treeStack);
  split->addWidget(right);
  // The tree and the right side grow in the ratio 2:3 and start at 340 and 560 pixels wide.
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  split->setSizes({340, 560});
  outer->addWidget(split, 1);

  m_hint = new controls::CColorStatic(QString(), this);
  m_hint->setObjectName(QStringLiteral("hint"));
  m_hint->setWordWrap(true);
  m_hint->setBackgroundColour(QColor(0xFF, 0xFF, 0xE8));
  m_hint->setContentsMargins(8, 6, 8, 6);
  m_hint->setMinimumHeight(52);
  outer->addWidget(m_hint);
  outer->addWidget(buildButtonRow());

  // Every change of the current drive item refreshes the information list through
  // driveItemSelected.
  connect(m_driveTree, &QTreeWidget::currentItemChanged, this, [this] { driveItemSelected(); });
}

// Builds the group that shows while a scan runs. Row 0 holds "Searching from sectors", the current
// number and the stage text across all three grid columns. Row 1 holds the bar over two columns
// and Stop in the third.
QWidget* SearchFrame::buildProgressArea() {
  m_progressGroup = new QGroupBox(this);
  m_progressGroup->setObjectName(QStringLiteral("progressArea"));
  auto* layout = new QGridLayout(m_progressGroup);
  m_progressText = new QLabel(texts::kValidatingPartition, m_progressGroup);
  m_progressText->setObjectName(QStringLiteral("progressText"));
  m_progressCurrent = new QLabel(m_progressGroup);
  m_progressCurrent->setObjectName(QStringLiteral("currentSector"));
  m_progressBar = new QProgressBar(m_progressGroup);
  m_progressBar->setObjectName(QStringLiteral("progressBar"));
  m_stop = makeButton(QStringLiteral("Stop"), "stop", m_progressGroup);
  // "Searching from sectors" 46522 "sectors scanned of total 128520": one line.
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("Searching from sectors"), m_progressGroup));
  line->addWidget(m_progressCurrent);
  // Stretch 1 lets the stage text take the rest of the line, so the fixed label and the current
  // number stay at its left.
  line->addWidget(m_progressText, 1);
  layout->addLayout(line, 0, 0, 1, 3);
  layout->addWidget(m_progressBar, 1, 0, 1, 2);
  layout->addWidget(m_stop, 1, 2);
  connect(m_stop, &QPushButton::clicked, this, &SearchFrame::stop);
  return m_progressGroup;
}

QWidget* SearchFrame::buildButtonRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  m_refresh = makeButton(QStringLiteral("Refresh Tree"), "refreshTree", row);
  m_searchMore = makeButton(QStringLiteral("Search More Partitions"), "searchMorePartitions", row);
  m_stopSearching = makeButton(QStringLiteral("Stop Searching Partitions"), "stopSearchingPartitions", row);
  m_stopSearching->hide();
  m_save = makeButton(QStringLiteral("Save"), "save", row);
  m_loadLog = makeButton(QStringLiteral("Load Log"), "loadLog", row);
  m_saveLog = makeButton(QStringLiteral("Save Log"), "saveLog", row);
  m_about = makeButton(QStringLiteral("About Us"), "aboutUs", row);
  m_help = makeButton(QStringLiteral("Need Help"), "needHelp", row);
  m_back = makeButton(QStringLiteral("Back"), "back", row);
  m_next = makeButton(QStringLiteral("Next"), "next", row);
  // The left group (tree, partition and save/log commands) is pushed apart from the right group
  // (About, Help, Back, Next) by the stretch between them.
  for (auto* button : {m_refresh, m_searchMore, m_stopSearching, m_save, m_loadLog, m_saveLog}) layout->addWidget(button);
  layout->addStretch(1);
  for (auto* button : {m_about, m_help, m_back, m_next}) layout->addWidget(button);
  m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  m_next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
  m_refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  m_help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));

  connect(m_refresh, &QPushButton::clicked, this, &SearchFrame::refreshTree);
  connect(m_searchMore, &QPushButton::clicked, this, &SearchFrame::searchMorePartitions);
  connect(m_stopSearching, &QPushButton::clicked, this, &SearchFrame::stopSearchingPartitions);
  connect(m_save, &QPushButton::clicked, this, &SearchFrame::save);
  connect(m_loadLog, &QPushButton::clicked, this, &SearchFrame::loadLog);
  connect(m_saveLog, &QPushButton::clicked, this, &SearchFrame::saveLog);
  connect(m_about, &QPushButton::clicked, this, [this] {
    // The dialog is modal, so afterGuardMessage runs only once it is closed, as after a guard's
    // message.
    CAbout_Dlg(this).exec();
    afterGuardMessage();
  });
  connect(m_help, &QPushButton::clicked, this, [this] {
    CHelp(this).exec();
    afterGuardMessage();
  });
  connect(m_back, &QPushButton::clicked, this, &SearchFrame::back);
  connect(m_next, &QPushButton::clicked, this, &SearchFrame::next);
  return row;
}

QLabel* SearchFrame::heading() const { return m_heading; }
QString SearchFrame::hintText() const { return m_hint->text(); }
QWidget* SearchFrame::progressArea() const { return m_progressGroup; }

// ---- phases -------------------------------------------------------------

QList<controls::ListColumn> SearchFrame::contentColumns() const {
  // The first five columns have visible widths. The four after them have width 0 and a true third
  // field.
  return {{QStringLiteral("Name"), 145},
          {QStringLiteral("Type"), 60},
          {QStringLiteral("Size"), 60},
          {QStringLiteral("Date"), 60},
          {QStringLiteral("Time"), 60},
          {QStringLiteral("SelfCluster-Debug Info 1"), 0, true},
          {QStringLiteral("ParentCluster-Debug Info 2"), 0, true},
          {QStringLiteral("TreeItem-Debug Info 3"), 0, true},
          {QStringLiteral("SFN"), 0, true}};
}

// Also the starting phase. It re-enables the five buttons that scanning disables and hides
// everything that belongs to a scan or result. The result tree is not cleared here; clearResult
// does that.
void SearchFrame::enterDriveSelectionPhase() {
  m_phase = Phase::DriveSelection;
  m_treeStack->setCurrentWidget(m_drivePage);
  setNameValueColumns(325);
  m_heading->setText(texts::kSelectDriveHeading);
  m_heading->show();
  m_extraWidget->show();
  m_progressGroup->hide();
  m_stop->hide();
  m_countLine->hide();
  m_resultNote->hide();
  m_listBar->hide();
  m_currentFolder->hide();
  m_hint->setText(texts::kHintDriveSelection);
  for (auto* button : {m_refresh, m_attachImage, m_searchMore, m_back, m_next}) button->setEnabled(true);
  m_next->show();
}

// Called when a scan begins. It shows the progress area with its stage text and bar reset, and
// disables the buttons that could start other work.
void SearchFrame::enterScanningPhase() {
  m_phase = Phase::Scanning;
  m_treeStack->setCurrentWidget(m_resultTree);
  m_resultTree->setEnabled(true);
  m_list->setColumns(contentColumns());
  m_heading->hide();
  m_extraWidget->hide();
  m_progressGroup->show();
  m_stop->show();
  m_progressText->setText(texts::kValidatingPartition);
  m_progressBar->setValue(0);
  m_resultNote->clear();
  m_listBar->show();
  for (auto* button : {m_refresh, m_attachImage, m_searchMore, m_back, m_next}) button->setEnabled(false);
  // Folders appear while the scan runs, but ticks and selections wait for the
  // finished result: the tree is drawn again from it when the scan ends.
  m_resultTree->setEnabled(false);
  m_hint->setText(texts::kHintScanning);
  // A fresh stop source for each scan, so a stop raised for an earlier scan or by closing does not
  // end this one. A token taken before this line still sees the old source.
  m_scanStop = std::stop_source();
  // A nonzero count makes closeEvent treat the window as holding a result.
  ++m_activity.resultCount;
}

// The scan's end: the tree is usable again and its first top-level item becomes current. Only Back
// and Next change state here; Refresh, Attach, Search More keep the disabled state scanning gave
// them until the drive selection is entered.
void SearchFrame::enterResultsPhase() {
  m_phase = Phase::Results;
  m_progressGroup->hide();
  m_stop->hide();
  m_resultTree->setEnabled(true);
  if (m_resultTree->topLevelItemCount() > 0) m_resultTree->setCurrentItem(m_resultTree->topLevelItem(0));
  m_countLine->show();
  // The note shows only when the scan set a text, such as for a stopped scan.
  m_resultNote->setVisible(!m_resultNote->text().isEmpty());
  m_currentFolder->show();
  m_back->setEnabled(true);
  m_next->setEnabled(false);
  m_hint->setText(texts::kHintResults);
}

// Resetting the activity flags with the count means a later close no longer offers to save a log
// for this result.
void SearchFrame::clearResult() {
  m_resultTree->clear();
  m_list->clearRows();
  m_activity.resultCount = 0;
  m_activity.logLoaded = false;
  m_activity.logSaved = false;
  m_lastScanStart.reset();
  m_countLine->clear();
  m_resultNote->clear();
  m_currentFolderPath->clear();
}

// ---- closing and keys ---------------------------------------------------

void SearchFrame::closeEvent(QCloseEvent* event) {
  // Ignored first so that each early return below leaves the window open; only the path through
  // both questions accepts.
  event->ignore();
  // Restores a minimized window so the questions that follow are shown over a visible window.
  if (isMinimized()) showNormal();
  const auto& a = m_activity;
  // The save question comes only for a result that was neither loaded from a log nor saved, and
  // only while no scan and no log load runs. Yes is its default answer.
  if (a.resultCount != 0 && !a.logLoaded && !a.logSaved && !a.scanRunning && !a.logLoaderRunning &&
      MessageService::question(this, texts::kSaveLogQuestion, controls::MessageAnswer::Yes)) {
    saveLogNow();
  }
  if (!MessageService::question(this, texts::exitQuestion())) return;
  // The stop is raised before accepting, so a running scan's job sees it while the window still
  // exists.
  raiseStop();
  event->accept();
  emit exitRequested();
}

void SearchFrame::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Neither Escape nor Enter may end the window; Ctrl+Break neither.
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
      (key == Qt::Key_Pause && (event->modifiers() & Qt::ControlModifier) != 0)) {
    event->accept();
    return;
  }
  // F1 opens the same help as Need Help, with the same afterGuardMessage afterwards.
  if (key == Qt::Key_F1) {
    CHelp(this).exec();
    afterGuardMessage();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Empty, so nothing that calls reject() (Escape included) hides the dialog. Leaving the window
// goes only through closeEvent.
void SearchFrame::reject() {}

}  // namespace dravel::app
