/*
 * Translates the core's message icon, button set and answer enums to and from QMessageBox, and
 * shows the box modally over the owner window. The core supplies Shift_JIS text, which is
 * converted only here.
 */
#include "app/DesktopMessageBox.h"

#include "base/DesktopText.h"

#include <QMessageBox>

namespace kelo::desktop {
namespace {

// Exclamation, and any value outside the listed cases, falls through to the Warning icon.
QMessageBox::Icon IconFor(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: break;
    }
    return QMessageBox::Warning;
}

// Ok, and any value outside the listed cases, falls through to a lone Ok button.
QMessageBox::StandardButtons ButtonsFor(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

// exec() returns the standard button that closed the box. Ok, and any value not listed here, reads
// as MessageAnswer::Ok.
MessageAnswer AnswerFor(int button) {
    switch (button) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Abort: return MessageAnswer::Abort;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    case QMessageBox::Ignore: return MessageAnswer::Ignore;
    default: return MessageAnswer::Ok;
    }
}

} // namespace

MessageAnswer DesktopMessageBox::ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) {
    // owner_ may be null, and then the box has no parent window.
    QMessageBox box(IconFor(icon), QStringLiteral("Kelo"), FromSjis(text), ButtonsFor(buttons), owner_);
    box.setObjectName(QStringLiteral("keloMessageBox"));
    // exec() blocks in a nested event loop until a button closes the box.
    return AnswerFor(box.exec());
}

} // namespace kelo::desktop
