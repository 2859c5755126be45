#pragma once
// The confirmation dialog of the bid exchange, shown for the confirmation,
// for each re-bid and for the final result. In re-bid mode it offers an
// amount the user may change; one that is no whole number above 0 is refused
// in a line of the dialog, which stays open.

#include "item/BidPlaceDialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelo::desktop {

class KeloBidPlaceDlg : public QDialog, public kelo::BidPlaceDialog {
    Q_OBJECT
public:
    explicit KeloBidPlaceDlg(QWidget* owner = nullptr);

    // Runs modally with the message; in re-bid mode amount is the offer on
    // entry and the user's amount after the default button.
    bool ShowBidPlace(BidPlaceMode mode, std::string_view message, std::string& amount) override;

    QLabel* MessageLabel() const { return message_; }
    QLineEdit* AmountField() const { return amount_; }
    QLabel* AmountLabel() const { return amountLabel_; }
    QLabel* RefusalLine() const { return refusal_; }
    QPushButton* DefaultButton() const { return ok_; }
    QPushButton* StopButton() const { return stop_; }

public slots:
    void accept() override;

private:
    BidPlaceMode mode_ = BidPlaceMode::Confirm;
    QLabel* message_;
    QLabel* amountLabel_;
    QLineEdit* amount_;
    QLabel* refusal_;
    QPushButton* ok_;
    QPushButton* stop_;
};

} // namespace kelo::desktop
