/*
 * Builds the modal dialog that asks for one black title: a single line edit held to TITLE_LIMIT
 * characters, with OK and Cancel, and Title() hands back what was typed once the dialog has
 * closed.
 */
#include "options/KeloAddBlackDlg.h"

#include "base/DialogUnits.h"

#include <QLineEdit>
#include <QPushButton>

namespace kelo::desktop {

KeloAddBlackDlg::KeloAddBlackDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("addBlackDialog"));
    setWindowTitle(QStringLiteral("ﾌﾞﾗｯｸﾘｽﾄの追加"));
    setFont(DialogFont());
    setFixedSize(DialogUnitsX(220), DialogUnitsY(50));

    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("blackTitle"));
    title_->setGeometry(DialogRect(7, 8, 206, 12));
    title_->setMaxLength(TITLE_LIMIT);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setGeometry(DialogRect(109, 29, 50, 14));
    ok_->setDefault(true);
    // OK starts disabled, and the textChanged handler keeps it enabled only while the edit holds
    // at least one character, so an accepted dialog carries a non-empty title.
    ok_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setGeometry(DialogRect(163, 29, 50, 14));
    connect(title_, &QLineEdit::textChanged, this, [this] { ok_->setEnabled(!Title().isEmpty()); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString KeloAddBlackDlg::Title() const { return title_->text(); }

} // namespace kelo::desktop
