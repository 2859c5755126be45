#pragma once
// The length rule of the dialogs' text fields: the field takes no more than
// its limit while typing, and OK refuses a longer text (set from outside)
// with the framework's message, leaving the dialog open with the focus in
// the field.

#include <QLineEdit>
#include <QMessageBox>
#include <QString>

#include <algorithm>

namespace kelo::desktop {

// Puts text into the field whole, even beyond the limit; typing is held to
// the limit again as soon as the text fits into it.
inline void SetLimitedText(QLineEdit* field, int limit, const QString& text) {
    QObject::disconnect(field, SIGNAL(textChanged(QString)), field, nullptr);
    field->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    field->setText(text);
    if (field->maxLength() > limit)
        QObject::connect(field, &QLineEdit::textChanged, field, [field, limit](const QString& now) {
            if (now.size() <= limit && field->maxLength() > limit)
                field->setMaxLength(limit);
        });
}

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
