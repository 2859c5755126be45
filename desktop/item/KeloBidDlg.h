#pragma once
// The bid dialog: amount, password, quantity and comment for one bid on the
// item whose title heads it. It refuses amounts and quantities that are no
// whole number above 0 in a line of its own and stays open for a correction.

#include "item/BidDialog.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloBidDlg : public QDialog, public kelo::BidDialog {
    Q_OBJECT
public:
    static constexpr int COMMENT_LIMIT = 60;

    explicit KeloBidDlg(QWidget* owner = nullptr);

    // Fills the fields from entry, runs modally and, on "入札", writes the
    // fields back. Every showing starts from the entry: nothing of an earlier
    // bid stays behind.
    bool ShowBidDialog(BidEntry& entry) override;

    QLabel* TitleLabel() const { return title_; }
    QLineEdit* AmountField() const { return amount_; }
    QLineEdit* PasswordField() const { return password_; }
    QLineEdit* QuantityField() const { return quantity_; }
    QLineEdit* CommentField() const { return comment_; }
    QLabel* RefusalLine() const { return refusal_; }
    QPushButton* BidButton() const { return bid_; }
    QPushButton* StopButton() const { return stop_; }

public slots:
    void accept() override;

private:
    QLabel* title_;
    QLineEdit* amount_;
    QLineEdit* password_;
    QLineEdit* quantity_;
    QCheckBox* notify_;
    QCheckBox* addFavorite_;
    QLineEdit* comment_;
    QLabel* refusal_;
    QPushButton* bid_;
    QPushButton* stop_;
};

} // namespace kelo::desktop
