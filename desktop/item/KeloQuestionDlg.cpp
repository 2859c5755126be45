/*
 * A modal dialog that asks for a one-line question about an item, under the item's title.
 * ShowQuestion fills the title and field, runs exec(), and writes the question back as Shift_JIS
 * only when accept lets it through. accept keeps the dialog open for a text RefusedAsTooLong turns
 * down and for a blank one, which gets a warning box.
 */
#include "item/KeloQuestionDlg.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"
#include "item/TextLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace kelo::desktop {

KeloQuestionDlg::KeloQuestionDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("questionDialog"));
    setWindowTitle(QStringLiteral("質問"));
    // The question dialog keeps its close box; the geometry stays in the
    // dialog font's units, its text in the proportional face of the family.
    setFixedSize(DialogUnitsX(187), DialogUnitsY(93));
    // Only the family changes; the size DialogFont gives is kept.
    QFont font = DialogFont();
    font.setFamily(QStringLiteral("IPAPGothic"));
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("questionTitle"));
    title_->setGeometry(DialogRect(7, 7, 173, 30));
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title_->setWordWrap(true);
    question_ = new QLineEdit(this);
    question_->setObjectName(QStringLiteral("questionText"));
    question_->setGeometry(DialogRect(7, 44, 173, 12));
    // Typing stops at 200 characters, the same limit the later checks use.
    question_->setMaxLength(QUESTION_LIMIT);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setGeometry(DialogRect(76, 72, 50, 14));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(DialogRect(130, 72, 50, 14));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool KeloQuestionDlg::ShowQuestion(std::string_view title, std::string& question) {
    title_->setText(FromSjis(title));
    // The incoming question goes through SetLimitedText with the field's own limit.
    SetLimitedText(question_, QUESTION_LIMIT, FromSjis(question));
    question_->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // On cancel the caller's question is left as it came in.
    question = ToSjis(question_->text());
    return true;
}

void KeloQuestionDlg::accept() {
    // The length check comes before the blank check.
    if (RefusedAsTooLong(question_, QUESTION_LIMIT))
        return;
    // A question of nothing would reach the seller as nothing.
    if (question_->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Kelo"), QStringLiteral("質問を入力してください。"));
        // Focus goes back to the field so the user can type at once.
        question_->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace kelo::desktop
