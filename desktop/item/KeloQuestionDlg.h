#pragma once
// The question dialog: the item's title and a one-line question for its
// seller; an empty question is refused here.

#include "item/QuestionDialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloQuestionDlg : public QDialog, public kelo::QuestionDialog {
    Q_OBJECT
public:
    static constexpr int QUESTION_LIMIT = 200;

    explicit KeloQuestionDlg(QWidget* owner = nullptr);

    bool ShowQuestion(std::string_view title, std::string& question) override;

    QLabel* TitleLabel() const { return title_; }
    QLineEdit* QuestionField() const { return question_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void accept() override;

private:
    QLabel* title_;
    QLineEdit* question_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kelo::desktop
