#pragma once
// The sign-in dialog: the member's Vanto! ID and password, asked when the
// options lack one of them. Neither is stored: the options keep those.

#include "app/SignInDialog.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloSignInDlg : public QDialog, public kelo::SignInDialog {
    Q_OBJECT
public:
    explicit KeloSignInDlg(QWidget* owner = nullptr);

    bool AskSignIn(std::string& user, std::string& password) override;

    QLineEdit* UserField() const { return user_; }
    QLineEdit* PasswordField() const { return password_; }
    QPushButton* OkButton() const { return ok_; }

public slots:
    void accept() override;

private:
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_;
};

} // namespace kelo::desktop
