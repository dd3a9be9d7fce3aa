/*
 * Shows the no-device advice with three actions and reports their outcome to its owner through
 * callbacks. Retry first uses the synchronous retry callback; if that is unset it uses retryLater.
 * With retryLater, and with a successful attachImage, the dialog waits until the owner calls
 * retryEnded. While waiting, both listing buttons are disabled and a wait cursor is pushed. done
 * clears the waiting state on every way the dialog closes.
 */
#include "CNoDevice.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "DialogParts.h"
#include "ProductInfo.h"

namespace dravel::app {

CNoDevice::CNoDevice(QWidget* parent) : QDialog(parent) {
  setWindowTitle(productTitle());
  auto* buttons = parts::buttonRow();
  auto* body = parts::iconAndBody(this, QStyle::SP_MessageBoxWarning, buttons);
  auto* heading = parts::textLabel(
      this, QStringLiteral("Could not find any Pen Drive or other USB Removable Media connected to your system."),
      QStringLiteral("mainText"), 6);
  body->addWidget(heading);
  body->addSpacing(4);
  body->addWidget(parts::textLabel(
      this,
      QStringLiteral("1. Connect the drive or card reader directly to a USB port of this computer, not through a hub "
                     "or an extension cable, and wait a few seconds until the system has detected it."),
      QStringLiteral("advice1")));
  body->addWidget(parts::textLabel(
      this,
      QStringLiteral("2. Reading drives needs permission to read block devices (/dev/sdX): run the program as a member "
                     "of the disk group or as root."),
      QStringLiteral("advice2")));
  body->addWidget(parts::textLabel(
      this,
      QStringLiteral("3. To recover from a disk image instead, click Attach Disk Image… (or start the program with "
                     "--image\u00A0FILE)."),
      QStringLiteral("advice3")));
  body->addWidget(parts::textLabel(this, QStringLiteral("Then click Retry."), QStringLiteral("advice4")));
  body->addStretch(1);

  m_retry = parts::button(this, QStringLiteral("Retry"), QStringLiteral("retry"));
  m_retry->setIcon(style()->standardIcon(QStyle::SP_BrowserReload, nullptr, this));
  m_retry->setDefault(true);
  m_exit = parts::button(this, QStringLiteral("Exit"), QStringLiteral("exit"));
  m_attach = parts::button(this, QStringLiteral("Attach Disk Image…"), QStringLiteral("attachImage"));
  buttons->addWidget(m_attach);
  buttons->addWidget(m_retry);
  buttons->addWidget(m_exit);
  connect(m_retry, &QPushButton::clicked, this, &CNoDevice::onRetry);
  connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_attach, &QPushButton::clicked, this, &CNoDevice::onAttach);
  setMinimumWidth(520);
}

void CNoDevice::onRetry() {
  // retryLater is used only when retry is unset. With neither callback set, the code falls through
  // to retryFailed.
  if (!retry && retryLater) {
    setWaiting(true);
    retryLater();
    return;
  }
  // On true the dialog is accepted. On false it stays open and emits retryFailed.
  if (retry && retry()) {
    accept();
    return;
  }
  emit retryFailed();
}

void CNoDevice::onAttach() {
  // The dialog waits only when the callback reports that an image was attached. The owner must
  // then call retryEnded.
  if (attachImage && attachImage()) setWaiting(true);
}

// Ends the wait started by retryLater or attachImage. found accepts the dialog; otherwise
// retryFailed is emitted.
void CNoDevice::retryEnded(bool found) {
  setWaiting(false);
  if (found) {
    accept();
    return;
  }
  emit retryFailed();
}

// While the drives are listed again, neither button may start another listing.
void CNoDevice::setWaiting(bool waiting) {
  // The buttons' enabled state is set on every call. The override cursor is pushed or popped only
  // when the state changes, so there is exactly one restore for each set.
  for (auto* button : {m_retry, m_attach}) button->setEnabled(!waiting);
  if (waiting == m_waiting) return;
  m_waiting = waiting;
  if (waiting) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// Exit while a listing runs: the listing's end finds the dialog gone.
void CNoDevice::done(int result) {
  // Clears the waiting state, so a pushed wait cursor is popped however the dialog ends.
  setWaiting(false);
  QDialog::done(result);
}

}  // namespace dravel::app
