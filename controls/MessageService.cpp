/*
 * Sends every message through one process-wide handler slot. When the slot is empty, show builds a
 * modal QMessageBox from the request and maps its result back to a MessageAnswer. information and
 * question fill in caption, icon and buttons.
 */
#include "MessageService.h"

#include <QMessageBox>

namespace dravel::controls {
namespace {

// A function-local static, made on first use and shared by show and setHandler.
MessageService::Handler& installedHandler() {
  static MessageService::Handler handler;
  return handler;
}

// Information, and any value the switch does not name, gives the information icon.
QMessageBox::Icon boxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: break;
  }
  return QMessageBox::Information;
}

MessageAnswer runBox(const MessageRequest& request) {
  QMessageBox box(boxIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, request.parent);
  if (!request.detail.isEmpty()) box.setInformativeText(request.detail);
  if (request.buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Yes is the default only when asked for; a default of No or Ok gives No.
    box.setDefaultButton(request.defaultAnswer == MessageAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int result = box.exec();
  // An OK box always answers Ok, however it was closed; in a Yes/No box anything but Yes, closing
  // included, is No.
  if (request.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace

MessageAnswer MessageService::show(const MessageRequest& request) {
  // With a handler installed no box is built, and the handler's answer is returned as is.
  if (const auto& handler = installedHandler()) return handler(request);
  return runBox(request);
}

void MessageService::information(QWidget* parent, const QString& text, const QString& detail) {
  show({parent, QStringLiteral("Message"), text, MessageIcon::Information, MessageButtons::Ok, MessageAnswer::Ok,
        detail});
}

bool MessageService::question(QWidget* parent, const QString& text, MessageAnswer defaultAnswer) {
  return show({parent, QStringLiteral("Message"), text, MessageIcon::Question, MessageButtons::YesNo, defaultAnswer,
               {}}) == MessageAnswer::Yes;
}

void MessageService::setHandler(Handler handler) { installedHandler() = std::move(handler); }

}  // namespace dravel::controls
