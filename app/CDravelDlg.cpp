/*
 * Serves as the mode-selection window and coordinates the single search window. A mode button, or
 * --mode, calls launch. launch shows a loading window whose progress a timer advances, then defers
 * building the search window so the loading window can paint first. The search window takes this
 * window's place, and its signals bring control back here for return, exit, the end of a log load
 * or a switch of mode. m_launching, m_logLoading and m_searchWindow together keep a second window
 * from opening. Exit always ends in finishExit, which removes the temporary copies and emits
 * exitConfirmed.
 */
#include "CDravelDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "CAbout_Dlg.h"
#include "CBasicSearch.h"
#include "CDeepSearch.h"
#include "CHelp.h"
#include "CSigDuplicate.h"
#include "CSignatureSearch.h"
#include "CRawSearch.h"
#include "CModeless1.h"
#include "DialogParts.h"
#include "FontSet.h"
#include "FrameTexts.h"
#include "ProgressService.h"
#include "WaitWindow.h"
#include "controls/MessageService.h"
#include "platform/System.h"
#include "platform/TemporaryCopies.h"

namespace dravel::app {
namespace {

using controls::MessageService;
using storage::RecoveryMode;

// The loading progress advances once every 80 ms.
constexpr int kLoadingTickMs = 80;

// Subtracts one from the mode's underlying value to get an index into the five-entry
// m_modeButtons.
int slot(RecoveryMode mode) { return static_cast<int>(mode) - 1; }

// Centres on the visible over window's frame, otherwise on the window's screen area. With neither,
// the rect is invalid and the window is not moved.
void centreOn(QWidget* window, const QWidget* over) {
  const QRect area = over != nullptr && over->isVisible() ? over->frameGeometry()
                     : window->screen() != nullptr    ? window->screen()->availableGeometry()
                                                       : QRect();
  if (area.isValid()) window->move(area.center() - window->rect().center());
}

}  // namespace

CDravelDlg::CDravelDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(productTitle());
  setObjectName(QStringLiteral("CDravelDlg"));
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
  buildLayout();
  // Registers this window with WaitWindow as the main window.
  WaitWindow::setMainWindow(this);
  m_loadingTimer = new QTimer(this);
  m_loadingTimer->setInterval(kLoadingTickMs);
  // The timer is created stopped; launch starts it. Each tick passes the running tick count to
  // ProgressService::step.
  connect(m_loadingTimer, &QTimer::timeout, this, [this] {
    ++m_loadingTicks;
    // m_loading is a QPointer, so once the delete-on-close loading window has gone, the check
    // skips the step.
    if (m_loading) ProgressService::step(m_loading->progressBar(), 0, 100, static_cast<std::uint64_t>(m_loadingTicks));
  });
}

// The search window is created without a parent, so this window deletes it. The pointer is null
// when searchWindowBack has already handed the window to deleteLater.
CDravelDlg::~CDravelDlg() { delete m_searchWindow; }

QWidget* CDravelDlg::buildModeEntry(RecoveryMode mode, const QString& label, const QString& description,
                                    const QString& toolTip, const char* name) {
  auto* entry = new QFrame(this);
  entry->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(entry);
  auto* button = new QPushButton(label, entry);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(toolTip);
  button->setAutoDefault(false);
  button->setMinimumSize(170, 44);
  button->setFont(sharedFont(1));
  // Deep and Basic get their own icons; every other mode gets the info icon.
  button->setIcon(style()->standardIcon(mode == RecoveryMode::Deep ? QStyle::SP_FileDialogDetailedView
                                        : mode == RecoveryMode::Basic ? QStyle::SP_FileDialogContentsView
                                                                      : QStyle::SP_FileDialogInfoView));
  auto* text = new QLabel(description, entry);
  text->setWordWrap(true);
  layout->addWidget(button);
  layout->addWidget(text, 1);
  // Recorded here so that modeButton can return the button later.
  m_modeButtons[slot(mode)] = button;
  // A click while a launch, a log load or a search window is active does nothing, because launch
  // checks for these.
  connect(button, &QPushButton::clicked, this, [this, mode] { launch(mode); });
  return entry;
}

void CDravelDlg::buildLayout() {
  resize(720, 400);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(parts::titleBand(this));

  auto* caption = new QLabel(QStringLiteral("Select a recovery mode"), this);
  caption->setFont(sharedFont(8));
  outer->addWidget(caption);
  outer->addWidget(buildModeEntry(
      RecoveryMode::Basic, QStringLiteral("Basic Search"),
      QStringLiteral("Basic Search is quick and recovers data in most common data loss cases on the basis of "
                     "fundamental partition parameters."),
      QStringLiteral("Start with 'Basic Search' mode"), "basicSearch"));
  outer->addWidget(buildModeEntry(
      RecoveryMode::Deep, QStringLiteral("Deep Search"),
      QStringLiteral("Deep Search thoroughly scans the storage media to recover data even in complicated data loss "
                     "cases. Deep Search may be slower than Basic Search."),
      QStringLiteral("Start with 'Deep Search' mode"), "deepSearch"));
  // The Photo and Video entries still fill their button slots, and launch still accepts those
  // modes, so --mode photo or video opens them even though the entries are hidden.
  auto* photo = buildModeEntry(
      RecoveryMode::Photo, QStringLiteral("Photo Search"),
      QStringLiteral("This mode uses signature search algorithm to find individual photo file regardless of file "
                     "system structure of storage media."),
      QStringLiteral("Start with 'Photo Search' mode"), "photoSearch");
  auto* video = buildModeEntry(
      RecoveryMode::Video, QStringLiteral("Video Search"),
      QStringLiteral("Video Search mode searched for lost videos using signature search algorithm regardless of file "
                     "system structure of storage media."),
      QStringLiteral("Start with 'Video Search' mode"), "videoSearch");
  // Created, but not offered.
  photo->hide();
  video->hide();
  outer->addWidget(photo);
  outer->addWidget(video);
  outer->addWidget(buildModeEntry(
      RecoveryMode::Signature, QStringLiteral("Signature Search"),
      QStringLiteral("This mode uses signature search algorithm to find different file types regardless of file "
                     "system structure of storage media."),
      QStringLiteral("Start with 'Signature Search' mode"), "signatureSearch"));
  outer->addStretch(1);

  auto* row = new QHBoxLayout;
  auto* about = new QPushButton(QStringLiteral("About Us"), this);
  auto* help = new QPushButton(QStringLiteral("Need Help"), this);
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  about->setObjectName(QStringLiteral("aboutUs"));
  help->setObjectName(QStringLiteral("needHelp"));
  exit->setObjectName(QStringLiteral("exit"));
  help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
  exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  for (auto* b : {about, help, exit}) b->setAutoDefault(false);
  row->addWidget(about);
  row->addWidget(help);
  row->addStretch(1);
  row->addWidget(exit);
  outer->addLayout(row);
  // About and Help are modal and live only for the duration of exec.
  connect(about, &QPushButton::clicked, this, [this] { CAbout_Dlg(this).exec(); });
  connect(help, &QPushButton::clicked, this, [this] { CHelp(this).exec(); });
  // Exit uses the same question-then-clean-up path as closing the window.
  connect(exit, &QPushButton::clicked, this, [this] { exitSequence(); });
}

QPushButton* CDravelDlg::modeButton(RecoveryMode mode) const { return m_modeButtons[slot(mode)]; }

// ---- window launch ------------------------------------------------------

void CDravelDlg::launch(RecoveryMode mode) {
  // Ignored while a log loads, while an earlier launch has not yet built its window, or while a
  // search window is open.
  if (m_logLoading || m_launching || m_searchWindow) return;
  m_mode = mode;
  m_launching = true;
  // A mode button forgets the command-line log. openWithLog puts it back straight after this call.
  m_commandLineLog.clear();
  m_loading = new CModeless1(this);
  // Closing the loading window deletes it, which nulls m_loading.
  m_loading->setAttribute(Qt::WA_DeleteOnClose);
  centreOn(m_loading, this);
  m_loadingTicks = 0;
  ProgressService::start(m_loading->progressBar(), 0, 100, 2);
  m_loading->show();
  m_loading->raise();
  m_loadingTimer->start();
  // Let the loading window paint before the search window is built.
  QTimer::singleShot(0, this, &CDravelDlg::openSearchWindow);
}

void CDravelDlg::openSearchWindow() {
  SearchFrame* window = nullptr;
  // The mapping from mode to class is as written: Signature opens CSigDuplicate, Video opens
  // CSignatureSearch and Photo opens CRawSearch.
  switch (m_mode) {
    case RecoveryMode::Deep: window = new CDeepSearch; break;
    case RecoveryMode::Signature: window = new CSigDuplicate; break;
    case RecoveryMode::Video: window = new CSignatureSearch; break;
    case RecoveryMode::Photo: window = new CRawSearch; break;
    case RecoveryMode::Basic: window = new CBasicSearch; break;
  }
  // Set before the window is shown, so the launch guard holds from this point on.
  m_searchWindow = window;
  connect(window, &SearchFrame::returnedToMainWindow, this, &CDravelDlg::searchWindowBack);
  connect(window, &SearchFrame::exitRequested, this, &CDravelDlg::finishExit);
  connect(window, &SearchFrame::logLoadEnded, this, &CDravelDlg::searchWindowLogEnded);
  connect(window, &SearchFrame::switchModeRequested, this, &CDravelDlg::switchWindowForLog);
  centreOn(window, this);
  window->show();
  // This window is hidden only after the search window is visible, and the loading window closes
  // after that.
  hide();
  m_loadingTimer->stop();
  if (m_loading) m_loading->close();
  m_launching = false;
  // m_pendingLog is set by openWithLog. exchange empties it so the log is handed over only once.
  // m_logLoading stays set until logLoadEnded reaches searchWindowLogEnded.
  if (!m_pendingLog.isEmpty()) {
    m_logLoading = true;
    window->loadLogOnOpen(std::exchange(m_pendingLog, {}));
  }
  // The log is handed over before the tree is filled.
  window->fillTree();
  emit searchWindowOpened(window);
}

// deleteLater is used because this slot runs from the window's own signal; the window is destroyed
// only after that signal returns.
void CDravelDlg::searchWindowBack() {
  if (m_searchWindow) m_searchWindow->deleteLater();
  m_searchWindow = nullptr;
  showNormal();
  // While a log is still loading, this window comes back disabled.
  setEnabled(!m_logLoading);
  // With no over window, it centres on the screen.
  centreOn(this, nullptr);
  raise();
  emit searchWindowClosed();
}

// ---- command-line log ---------------------------------------------------

// ---- exit ---------------------------------------------------------------

bool CDravelDlg::exitSequence() {
  // A minimised window is restored first so that the question appears over it.
  if (isMinimized()) showNormal();
  // If the answer is no, nothing is removed and false is returned.
  if (!MessageService::question(this, texts::exitQuestion())) return false;
  finishExit();
  return true;
}

// A search window's exitRequested reaches this method directly, with no question asked here.
void CDravelDlg::finishExit() {
  // Only our own folder: the shared temporary folder holds other programs' files.
  platform::removeTemporaryCopies(platform::temporaryCopiesFolder(platform::temporaryFolder()));
  emit exitConfirmed();
}

void CDravelDlg::closeEvent(QCloseEvent* event) {
  // The close is always refused. The window goes away only when exitConfirmed ends the loop.
  event->ignore();
  exitSequence();
}

void CDravelDlg::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Escape and Ctrl+Pause are swallowed.
  if (key == Qt::Key_Escape || (key == Qt::Key_Pause && (event->modifiers() & Qt::ControlModifier) != 0)) {
    event->accept();
    return;
  }
  if (key == Qt::Key_F1) {
    CHelp(this).exec();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Left empty so that QDialog's own reject never hides the window.
void CDravelDlg::reject() {}

}  // namespace dravel::app
