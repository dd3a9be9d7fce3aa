/*
 * Shows a captionless popup of two lines that refuses all user input. Its event filter swallows
 * keys, clicks and close requests, so only code that hides or deletes the dialog can end it.
 */
#include "CRawDlg.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace dravel::app {

CRawDlg::CRawDlg(const QString& firstLine, const QString& secondLine, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("CRawDlg"));
  setStyleSheet(QStringLiteral("background: white;"));
  auto* layout = new QVBoxLayout(this);
  m_first = new QLabel(firstLine, this);
  m_second = new QLabel(secondLine, this);
  m_second->setWordWrap(true);
  layout->addWidget(m_first);
  layout->addWidget(m_second);
  setMinimumWidth(420);
}

QString CRawDlg::firstLine() const { return m_first->text(); }
QString CRawDlg::secondLine() const { return m_second->text(); }

bool CRawDlg::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    // Returning true marks these events as handled, so Escape, clicks and close requests never
    // reach QDialog.
    case QEvent::Close: return true;  // nothing ends it but the clearing
    default: return QDialog::event(event);
  }
}

}  // namespace dravel::app
