/*
 * Shows a fixed-size dialog, laid out in dialog units, that asks for a user ID and a password.
 * AskSignIn fills both fields from the caller's Shift-JIS strings, runs the dialog modally and
 * writes the edited values back only when the user accepts it. accept() is overridden so that
 * pressing OK with a missing field warns the user and keeps the dialog open.
 */
#include "app/KeloSignInDlg.h"

#include "base/DesktopText.h"
#include "base/DialogControls.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace kelo::desktop {

KeloSignInDlg::KeloSignInDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("signInDialog"));
    setWindowTitle(QStringLiteral("ｻｲﾝｲﾝ"));
    setFont(DialogFont());
    setFixedSize(DialogRect(0, 0, 187, 78).size());
    Text(this, QStringLiteral("Vanto! Auctions"), 7, 7, 173, 10);
    Text(this, QStringLiteral("ID"), 7, 24, 40, 10);
    user_ = Edit(this, "signInUser", 50, 22, 130, 12);
    Text(this, QStringLiteral("ﾊﾟｽﾜｰﾄﾞ"), 7, 41, 40, 10);
    password_ = Edit(this, "signInPassword", 50, 39, 130, 12);
    password_->setEchoMode(QLineEdit::Password);
    ok_ = Place(new QPushButton(QStringLiteral("ｻｲﾝｲﾝ"), this), 76, 58, 50, 14, "okButton");
    ok_->setDefault(true);
    auto* cancel = Place(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), 130, 58, 50, 14, "cancelButton");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool KeloSignInDlg::AskSignIn(std::string& user, std::string& password) {
    user_->setText(FromSjis(user));
    password_->setText(FromSjis(password));
    (user.empty() ? user_ : password_)->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Surrounding blanks are trimmed from the ID, but the password is returned exactly as typed,
    // the same rule accept() checks.
    user = ToSjis(user_->text().trimmed());
    password = ToSjis(password_->text());
    return true;
}

void KeloSignInDlg::accept() {
    // The ID is tested first, so when both fields are empty the focus returns to the ID field. An
    // ID made only of spaces counts as missing.
    QLineEdit* missing = user_->text().trimmed().isEmpty() ? user_ : password_->text().isEmpty() ? password_ : nullptr;
    if (missing) {
        QMessageBox::warning(this, QStringLiteral("Kelo"), QStringLiteral("IDとﾊﾟｽﾜｰﾄﾞを入力してください。"));
        missing->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace kelo::desktop
