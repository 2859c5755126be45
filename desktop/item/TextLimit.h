#pragma once
// The length rule of the dialogs' text fields: the field takes no more than
// its limit while typing, and OK refuses a longer text (set from outside)
// with the framework's message, leaving the dialog open with the focus in
// the field.

#include <QLineEdit>
#include <QMessageBox>
#include <QString>

namespace kelo::desktop {

inline bool RefusedAsTooLong(QLineEdit* field, int limit) {
    if (field->text().size() <= limit)
        return false;
    QMessageBox::warning(field->window(), QStringLiteral("Kelo"),
                         QStringLiteral("%1 文字以内で入力してください。").arg(limit));
    field->setFocus();
    field->selectAll();
    return true;
}

} // namespace kelo::desktop
