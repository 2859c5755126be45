#pragma once
// The small window a listing shows while it loads page after page: what it
// is doing, how many rows of how many, the row being handled, a bar for the
// rows and one for the pages, and Cancel. It lives as long as the main
// window and is shown again for every listing.

#include "listing/ProgressDialog.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelo::desktop {

class KeloProgressDialog : public QDialog, public ProgressDialog {
    Q_OBJECT
public:
    // Shown over owner, centred on it.
    explicit KeloProgressDialog(QWidget* owner);

    void Open() override;
    bool IsOpen() const override;
    void SetStatus(std::string_view text) override;
    void SetTotalItems(int items) override;
    void SetTotalPages(int pages) override;
    void StepItem() override;
    void StepPage() override;
    void SetCurrentTitle(std::string_view title) override;
    void Close() override;
    bool CancelRequested() const override { return cancelRequested_; }
    // A listing paused after its portion: the window stays with its rows
    // counted and a "次の N ページ" button; Cancel then just closes it.
    void OfferNextPortion(int pages) override;

    QPushButton* CancelButton() const { return cancel_; }
    QProgressBar* ItemBar() const { return itemBar_; }
    QProgressBar* PageBar() const { return pageBar_; }
    QLabel* StatusLine() const { return status_; }
    QLabel* ItemsHandled() const { return itemsHandled_; }
    QLabel* ItemTotal() const { return itemTotal_; }
    QLabel* CurrentTitle() const { return title_; }
    QPushButton* NextPortionButton() const { return nextPortion_; }

signals:
    // The user asked the listing to stop: Cancel, Esc or the window's close.
    void cancelPressed();
    // "次の N ページ" pressed in a paused listing's window.
    void nextPortionRequested();

protected:
    // Esc and the window's close ask the listing to stop; only the listing
    // closes the window, so that the rows loaded so far are seen to the end.
    void reject() override;

private:
    void Reset();
    void RequestCancel();

    QLabel* status_;
    QLabel* itemsHandled_;
    QLabel* itemTotal_;
    QLabel* title_;
    QProgressBar* itemBar_;
    QProgressBar* pageBar_;
    QPushButton* cancel_;
    QPushButton* nextPortion_;
    QString fullTitle_;
    int items_ = 0;
    bool cancelRequested_ = false;
};

} // namespace kelo::desktop
