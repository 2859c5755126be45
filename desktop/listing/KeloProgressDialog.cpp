#include "listing/KeloProgressDialog.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace kelo::desktop {
namespace {

constexpr int DIALOG_WIDTH = 187;
constexpr int DIALOG_HEIGHT = 84;

QLabel* MakeLabel(QWidget* parent, const char* name, QRect place, Qt::Alignment align, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

QProgressBar* MakeBar(QWidget* parent, const char* name, QRect place) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setGeometry(place);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

KeloProgressDialog::KeloProgressDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("progressDialog"));
    setWindowTitle(QStringLiteral("進行状況"));
    setModal(false);
    setFont(DialogFont());
    setFixedSize(DialogRect(0, 0, DIALOG_WIDTH, DIALOG_HEIGHT).size());

    // The counts are wider than the fields of old, so that six-digit totals fit.
    status_ = MakeLabel(this, "progressStatus", DialogRect(5, 5, 100, 10), Qt::AlignLeft);
    itemsHandled_ = MakeLabel(this, "progressItems", DialogRect(106, 5, 34, 10), Qt::AlignRight);
    MakeLabel(this, "progressSlash", DialogRect(141, 5, 6, 10), Qt::AlignHCenter, QStringLiteral("/"));
    itemTotal_ = MakeLabel(this, "progressTotal", DialogRect(148, 5, 34, 10), Qt::AlignLeft);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(DialogRect(0, 19, DIALOG_WIDTH, 2));
    title_ = MakeLabel(this, "progressTitle", DialogRect(5, 27, 175, 9), Qt::AlignLeft);
    itemBar_ = MakeBar(this, "progressItemBar", DialogRect(5, 42, 175, 10));
    pageBar_ = MakeBar(this, "progressPageBar", DialogRect(5, 55, 175, 10));
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel_->setObjectName(QStringLiteral("progressCancel"));
    cancel_->setGeometry(DialogRect(135, 68, 50, 14));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &KeloProgressDialog::RequestCancel);
    nextPortion_ = new QPushButton(this);
    nextPortion_->setObjectName(QStringLiteral("nextPortionButton"));
    nextPortion_->setGeometry(DialogRect(5, 68, 70, 14));
    nextPortion_->setAutoDefault(false);
    connect(nextPortion_, &QPushButton::clicked, this, [this] {
        nextPortion_->hide();
        emit nextPortionRequested();
    });
    Reset();
}

void KeloProgressDialog::Reset() {
    status_->setText(QStringLiteral("リストを読み込み中..."));
    itemsHandled_->clear();
    itemTotal_->clear();
    fullTitle_.clear();
    title_->clear();
    title_->setToolTip({});
    // A range of 0 to 0 would make the bars run as busy indicators.
    itemBar_->setRange(0, 1);
    itemBar_->setValue(0);
    pageBar_->setRange(0, 1);
    pageBar_->setValue(0);
    items_ = 0;
    cancelRequested_ = false;
    cancel_->setEnabled(true);
    nextPortion_->hide();
}

void KeloProgressDialog::Open() {
    if (isVisible())
        return;
    Reset();
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QRect over = owner ? owner->frameGeometry() : QRect();
    if (!over.isValid() || over.isEmpty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        over = screen ? screen->availableGeometry() : QRect(0, 0, width(), height());
    }
    move(over.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    // The listing blocks in its first request next: paint the window now, but
    // leave the user's clicks for the pump between rows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool KeloProgressDialog::IsOpen() const { return isVisible(); }

void KeloProgressDialog::SetStatus(std::string_view text) {
    // A page on its way: the paused listing goes on, or another began.
    nextPortion_->hide();
    status_->setText(FromSjis(text));
}

void KeloProgressDialog::OfferNextPortion(int pages) {
    status_->setText(QStringLiteral("一時停止中"));
    nextPortion_->setText(QStringLiteral("次の %1 ページ").arg(pages));
    nextPortion_->show();
    nextPortion_->setFocus();
}

void KeloProgressDialog::SetTotalItems(int items) {
    items = std::max(items, 0);
    items_ = 0;
    itemTotal_->setText(QString::number(items));
    itemsHandled_->setText(QStringLiteral("0"));
    itemBar_->setRange(0, std::max(items, 1));
    itemBar_->setValue(0);
}

// The bar shows the pages reached: the first page fills one part of n.
void KeloProgressDialog::SetTotalPages(int pages) {
    pageBar_->setRange(0, std::max(pages, 1));
    pageBar_->setValue(std::min(1, pageBar_->maximum()));
}

void KeloProgressDialog::StepItem() {
    // A site whose total falls short of its rows leaves the bar full, not wrapped.
    if (items_ < INT_MAX)
        ++items_;
    itemsHandled_->setText(QString::number(items_));
    itemBar_->setValue(std::min(items_, itemBar_->maximum()));
}

void KeloProgressDialog::StepPage() { pageBar_->setValue(std::min(pageBar_->value() + 1, pageBar_->maximum())); }

void KeloProgressDialog::SetCurrentTitle(std::string_view title) {
    fullTitle_ = FromSjis(title);
    title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideRight, title_->width()));
    title_->setToolTip(fullTitle_);
}

void KeloProgressDialog::Close() { hide(); }

void KeloProgressDialog::reject() { RequestCancel(); }

void KeloProgressDialog::RequestCancel() {
    // Nothing runs while a paused listing waits: Cancel closes the window,
    // and the next portion stays in the list's menu.
    if (nextPortion_->isVisible()) {
        Close();
        return;
    }
    if (!isVisible() || cancelRequested_)
        return;
    cancelRequested_ = true;
    // Seen to take: the listing stops once the row in hand is done.
    cancel_->setEnabled(false);
    emit cancelPressed();
}

} // namespace kelo::desktop
