// The item dialogs as a user meets them: the bid dialog's fields, limits and
// refusals, the confirmation dialog in both modes, the question and
// add-to-favourites dialogs, and the battle window.

#include "DesktopWorld.h"
#include "NextModal.h"

#include "base/DesktopText.h"
#include "collections/KeloAddFavoritesDlg.h"
#include "item/KeloBattleWnd.h"
#include "item/KeloBidDlg.h"
#include "item/KeloBidPlaceDlg.h"
#include "item/KeloQuestionDlg.h"
#include "item/KeloScheduleBidDlg.h"
#include "item/SiteClockLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using kelo::desktop::FromSjis;
using kelo::desktop::ToSjis;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;

namespace {

const QString AMOUNT_REFUSAL = QStringLiteral("入札金額は1以上の整数で入力して下さい。");
const QString QUANTITY_REFUSAL = QStringLiteral("個数は1以上の整数で入力して下さい。");

// Closes the next message box and keeps its text.
void AnswerNextMessage(QString& text, QWidget* besides) {
    OnNextModal(
        [&text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                text = box->text();
                box->accept();
            }
        },
        besides);
}

// Types text key by key, any character (QTest::keyClicks takes Latin-1 only).
void Type(QWidget* field, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

class ItemDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void BidDialogOpensFreshWithAMaskedPassword();
    void BidDialogRefusesBadNumbersAndStaysOpen_data();
    void BidDialogRefusesBadNumbersAndStaysOpen();
    void CommentAndQuestionLimits();
    void ConfirmationDialogInBothModes();
    void AddFavoritesDialog();
    void BattleWindowOpensAnewEachTime();
    void ScheduleDialogOffersGroupsAndWarnsOfEndsTooClose();
    void SiteClockTellsOffsetAndHowSure();
};

void ItemDialogsTest::BidDialogOpensFreshWithAMaskedPassword() {
    kelo::desktop::KeloBidDlg dialog;
    kelo::BidEntry entry;
    entry.title = ToSjis(QStringLiteral("アンティーク懐中時計 動作品"));
    entry.quantity = "1";
    bool checked = false;
    OnNextModal([&](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("入札"));
        QCOMPARE(dialog.TitleLabel()->text(), QStringLiteral("アンティーク懐中時計 動作品"));
        QCOMPARE(dialog.AmountField()->text(), QString());
        QCOMPARE(dialog.QuantityField()->text(), QStringLiteral("1"));
        QVERIFY(dialog.BidButton()->isDefault());
        QCOMPARE(dialog.PasswordField()->echoMode(), QLineEdit::Password);
        Type(dialog.AmountField(), QStringLiteral("2500"));
        Type(dialog.PasswordField(), QStringLiteral("himitsu"));
        QVERIFY(!dialog.PasswordField()->displayText().contains(QStringLiteral("himitsu")));
        Type(dialog.CommentField(), QStringLiteral("よろしく"));
        SaveScreenshot(&dialog, "bid-dialog");
        checked = true;
        dialog.BidButton()->click();
    });
    QVERIFY(dialog.ShowBidDialog(entry));
    QVERIFY(checked);
    QCOMPARE(entry.amount, std::string("2500"));
    QCOMPARE(entry.password, std::string("himitsu"));
    QCOMPARE(FromSjis(entry.comment), QStringLiteral("よろしく"));

    // The next bid starts from what the caller offers, not from the last one;
    // Esc leaves without a bid.
    kelo::BidEntry next;
    next.quantity = "1";
    OnNextModal([&](QWidget*) {
        QCOMPARE(dialog.AmountField()->text(), QString());
        QCOMPARE(dialog.PasswordField()->text(), QString());
        QCOMPARE(dialog.CommentField()->text(), QString());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QVERIFY(!dialog.ShowBidDialog(next));
}

void ItemDialogsTest::BidDialogRefusesBadNumbersAndStaysOpen_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("whole numbers") << "3000" << "2" << "";
    QTest::newRow("blanks around") << " 3000 " << "1" << "";
    QTest::newRow("empty amount") << "" << "1" << AMOUNT_REFUSAL;
    QTest::newRow("letters") << "abc" << "1" << AMOUNT_REFUSAL;
    QTest::newRow("commas") << "1,500" << "1" << AMOUNT_REFUSAL;
    QTest::newRow("zero") << "0" << "1" << AMOUNT_REFUSAL;
    QTest::newRow("too large") << "2147483648" << "1" << AMOUNT_REFUSAL;
    QTest::newRow("no quantity") << "3000" << "" << QUANTITY_REFUSAL;
    QTest::newRow("zero pieces") << "3000" << "0" << QUANTITY_REFUSAL;
}

void ItemDialogsTest::BidDialogRefusesBadNumbersAndStaysOpen() {
    QFETCH(QString, amount);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    kelo::desktop::KeloBidDlg dialog;
    kelo::BidEntry entry;
    entry.quantity = "1";
    bool stayedOpen = false;
    QString shown;
    QWidget* focused = nullptr;
    OnNextModal([&](QWidget*) {
        dialog.AmountField()->setText(amount);
        dialog.QuantityField()->setText(quantity);
        dialog.BidButton()->click();
        stayedOpen = dialog.isVisible();
        shown = dialog.RefusalLine()->text();
        focused = dialog.focusWidget();
        if (stayedOpen && refusal == AMOUNT_REFUSAL && QTest::currentDataTag() == QByteArray("letters"))
            SaveScreenshot(&dialog, "bid-dialog-refused");
        if (stayedOpen)
            dialog.StopButton()->click();
    });
    const bool bid = dialog.ShowBidDialog(entry);
    QCOMPARE(bid, refusal.isEmpty());
    QCOMPARE(stayedOpen, !refusal.isEmpty());
    QCOMPARE(shown, refusal);
    if (!refusal.isEmpty())
        QCOMPARE(focused, refusal == AMOUNT_REFUSAL ? dialog.AmountField() : dialog.QuantityField());
    else
        QCOMPARE(FromSjis(entry.amount), amount);
}

void ItemDialogsTest::CommentAndQuestionLimits() {
    // Typing stops at the limit; a longer text set from outside is refused on
    // OK with the framework's message and the dialog stays open.
    kelo::desktop::KeloBidDlg bid;
    kelo::BidEntry entry;
    entry.amount = "1000";
    entry.quantity = "1";
    entry.comment = ToSjis(QString(61, QChar(u'あ')));
    QString message;
    bool stayedOpen = false;
    int typed = 0;
    OnNextModal([&](QWidget*) {
        AnswerNextMessage(message, &bid);
        bid.BidButton()->click();
        stayedOpen = bid.isVisible();
        QCOMPARE(bid.focusWidget(), bid.CommentField());
        bid.CommentField()->clear();
        Type(bid.CommentField(), QString(70, QChar(u'x')));
        typed = bid.CommentField()->text().size();
        bid.BidButton()->click();
    });
    QVERIFY(bid.ShowBidDialog(entry));
    QVERIFY(stayedOpen);
    QCOMPARE(message, QStringLiteral("60 文字以内で入力してください。"));
    QCOMPARE(typed, 60);
    QCOMPARE(entry.comment, std::string(60, 'x'));

    kelo::desktop::KeloQuestionDlg question;
    std::string text;
    OnNextModal([&](QWidget*) {
        QCOMPARE(question.windowTitle(), QStringLiteral("質問"));
        QCOMPARE(question.TitleLabel()->text(), QStringLiteral("古い時計"));
        Type(question.QuestionField(), QString(205, QChar(u'問')));
        SaveScreenshot(&question, "question-dialog");
        question.OkButton()->click();
    });
    QVERIFY(question.ShowQuestion(ToSjis(QStringLiteral("古い時計")), text));
    QCOMPARE(FromSjis(text).size(), 200);

    std::string tooLong = ToSjis(QString(201, QChar(u'問')));
    message.clear();
    OnNextModal([&](QWidget*) {
        AnswerNextMessage(message, &question);
        question.OkButton()->click();
        stayedOpen = question.isVisible();
        question.CancelButton()->click();
    });
    QVERIFY(!question.ShowQuestion("x", tooLong));
    QVERIFY(stayedOpen);
    QCOMPARE(message, QStringLiteral("200 文字以内で入力してください。"));
}

void ItemDialogsTest::ConfirmationDialogInBothModes() {
    kelo::desktop::KeloBidPlaceDlg dialog;
    const std::string confirm = ToSjis(QStringLiteral(
        "入札内容を確認し、5分以内に「入札」ﾎﾞﾀﾝを押してください。\n\n 古い時計\n\n"
        " オークションID    ：x123\n 現在の価格        ：1,500 円\n"
        " あなたの最高入札額：2,000 円\n 数量              ：1\n\n"));
    const std::string rebid = ToSjis(QStringLiteral(
        "自動入札であなたの入札価格を上回る入札が行われました。\nこの商品への再入札を行ってください。\n\n"
        " 古い時計\n\n オークションID          ：x123\n 最高入札額にするための額：2,100\n"
        " あなたの現在の入札額    ：2,050\n 数量                    ：1\n\n"));
    std::string amount = "unused";
    OnNextModal([&](QWidget*) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("入札確認"));
        QCOMPARE(dialog.DefaultButton()->text(), QStringLiteral("確認"));
        QVERIFY(dialog.DefaultButton()->isDefault());
        QVERIFY(!dialog.AmountField()->isVisible());
        QVERIFY(!dialog.AmountLabel()->isVisible());
        QCOMPARE(dialog.MessageLabel()->text(), FromSjis(confirm));
        SaveScreenshot(&dialog, "bid-confirm-dialog");
        QTest::keyClick(dialog.DefaultButton(), Qt::Key_Space);
    });
    QVERIFY(dialog.ShowBidPlace(kelo::BidPlaceMode::Confirm, confirm, amount));
    QCOMPARE(amount, std::string("unused"));

    // Re-bid: the offer shows and may be changed; a typo is refused in the
    // dialog, which stays open with the offer still to be corrected.
    amount = "2100";
    QString refusal;
    bool stayedOpen = false;
    OnNextModal([&](QWidget*) {
        QCOMPARE(dialog.DefaultButton()->text(), QStringLiteral("再入札"));
        QVERIFY(dialog.AmountField()->isVisible());
        QVERIFY(dialog.AmountLabel()->isVisible());
        QCOMPARE(dialog.AmountField()->text(), QStringLiteral("2100"));
        SaveScreenshot(&dialog, "bid-rebid-dialog");
        dialog.AmountField()->setText(QStringLiteral("12a"));
        dialog.DefaultButton()->click();
        stayedOpen = dialog.isVisible();
        refusal = dialog.RefusalLine()->text();
        SaveScreenshot(&dialog, "bid-rebid-refused");
        dialog.AmountField()->setText(QStringLiteral("2500"));
        dialog.DefaultButton()->click();
    });
    QVERIFY(dialog.ShowBidPlace(kelo::BidPlaceMode::Rebid, rebid, amount));
    QVERIFY(stayedOpen);
    QCOMPARE(refusal, AMOUNT_REFUSAL);
    QCOMPARE(amount, std::string("2500"));

    // The same dialog goes back to confirm mode for the result; Esc cancels.
    OnNextModal([&](QWidget*) {
        QVERIFY(!dialog.AmountField()->isVisible());
        QCOMPARE(dialog.DefaultButton()->text(), QStringLiteral("確認"));
        QCOMPARE(dialog.RefusalLine()->text(), QString());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QVERIFY(!dialog.ShowBidPlace(kelo::BidPlaceMode::Confirm, "x", amount));
    QCOMPARE(amount, std::string("2500"));
}

void ItemDialogsTest::AddFavoritesDialog() {
    kelo::desktop::KeloAddFavoritesDlg dialog;
    kelo::FavoriteEntry entry;
    entry.url = "http://page3.vanto.test/jp/auction/x123";
    entry.name = ToSjis(QStringLiteral("古い時計"));
    OnNextModal([&](QWidget*) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("お気に入りに追加"));
        QCOMPARE(dialog.UrlLabel()->text(), QStringLiteral("http://page3.vanto.test/jp/auction/x123"));
        QCOMPARE(dialog.NameField()->text(), QStringLiteral("古い時計"));
        QVERIFY(!dialog.WatchListBox()->isChecked());
        QCOMPARE(dialog.WatchListBox()->text(), QStringLiteral("ﾏｲｵｰｸｼｮﾝに追加する"));
        SaveScreenshot(&dialog, "add-favorites-dialog");
        Type(dialog.NameField(), QStringLiteral("懐中時計"));
        dialog.WatchListBox()->click();
        dialog.OkButton()->click();
    });
    QVERIFY(dialog.ShowAddFavorite(entry));
    QCOMPARE(FromSjis(entry.name), QStringLiteral("懐中時計")); // typed over the selected title
    QVERIFY(entry.watchList);
    QCOMPARE(entry.url, std::string("http://page3.vanto.test/jp/auction/x123"));

    kelo::FavoriteEntry other;
    other.url = "u";
    other.name = "n";
    OnNextModal([&](QWidget*) {
        QVERIFY(!dialog.WatchListBox()->isChecked());
        dialog.NameField()->setText(QStringLiteral("changed"));
        dialog.CancelButton()->click();
    });
    QVERIFY(!dialog.ShowAddFavorite(other));
    QCOMPARE(other.name, std::string("n"));
}

void ItemDialogsTest::BattleWindowOpensAnewEachTime() {
    // No sources: the windows read no site.
    QPointer<kelo::desktop::KeloBattleWnd> first = kelo::desktop::KeloBattleWnd::Open({});
    QPointer<kelo::desktop::KeloBattleWnd> second = kelo::desktop::KeloBattleWnd::Open({});
    QVERIFY(first && second && first != second);
    for (auto* window : {first.data(), second.data()}) {
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞ"));
        QCOMPARE(window->pos(), QPoint(0, 0));
        QCOMPARE(window->size(), QSize(240, 400));
        QCOMPARE(window->List()->model()->rowCount(), 0);
    }
    SaveScreenshot(second, "battle-window");
    // Closing one leaves the other open; a closed window is gone.
    first->close();
    QTRY_VERIFY(first.isNull());
    QVERIFY(second && second->isVisible());
    second->close();
    QTRY_VERIFY(second.isNull());
}

void ItemDialogsTest::ScheduleDialogOffersGroupsAndWarnsOfEndsTooClose() {
    kelo::desktop::KeloScheduleBidDlg dialog;
    kelo::ScheduledBid bid;
    bid.url = "http://page3.vanto.test/jp/auction/x123";
    bid.title = "title";
    bid.endMs = 1'800'000'000'000LL;
    dialog.SetBid(bid, false);
    std::vector<kelo::ScheduledBid> scheduled;
    dialog.SetActions(
        [&](const kelo::ScheduledBid& entry, std::string&) {
            scheduled.push_back(entry);
            return true;
        },
        {});
    int checked = 0;
    dialog.SetGroups({QStringLiteral("カメラ"), QStringLiteral("時計")}, [&](const kelo::ScheduledBid& entry) {
        ++checked;
        return entry.group == kelo::desktop::ToSjis(QStringLiteral("カメラ")) ? QStringLiteral("近すぎます。")
                                                                               : QString();
    });
    QCOMPARE(dialog.GroupField()->count(), 2);
    QVERIFY2(dialog.GroupField()->currentText().isEmpty(), "a bid of its own unless a group is chosen");
    dialog.AmountField()->setText(QStringLiteral("5000"));
    dialog.GroupField()->setCurrentIndex(0);
    dialog.show();
    SaveScreenshot(&dialog, "schedule-dialog-group");
    // Warned first; the same entry confirmed again is scheduled.
    dialog.ScheduleButton()->click();
    QVERIFY(scheduled.empty());
    QVERIFY(dialog.RefusalLine()->text().startsWith(QStringLiteral("近すぎます。")));
    dialog.ScheduleButton()->click();
    QCOMPARE(scheduled.size(), std::size_t{1});
    QCOMPARE(kelo::desktop::FromSjis(scheduled[0].group), QStringLiteral("カメラ"));

    // A new group typed in the box, trimmed, with no warning.
    dialog.SetBid(bid, false);
    dialog.AmountField()->setText(QStringLiteral("5000"));
    dialog.GroupField()->setEditText(QStringLiteral(" 本 "));
    dialog.ScheduleButton()->click();
    QCOMPARE(scheduled.size(), std::size_t{2});
    QCOMPARE(kelo::desktop::FromSjis(scheduled[1].group), QStringLiteral("本"));
    QVERIFY(checked >= 3);
}

void ItemDialogsTest::SiteClockTellsOffsetAndHowSure() {
    using kelo::desktop::SiteClockLabel;
    kelo::SiteClockReading reading;
    QCOMPARE(SiteClockLabel::Text(reading), QStringLiteral("ｻｲﾄ時計 未取得"));
    reading.known = true;
    reading.aheadOfMachineMs = -1'234;
    reading.uncertaintyMs = 320;
    reading.dateAnswers = 4;
    QCOMPARE(SiteClockLabel::Text(reading), QStringLiteral("ｻｲﾄ時計 -1.23秒 ±0.32秒"));
    QVERIFY(SiteClockLabel::Explanation(reading).contains(QStringLiteral("遅れて")));
    QVERIFY(SiteClockLabel::Explanation(reading).contains(QStringLiteral("4回")));
    reading.exact = true;
    reading.aheadOfMachineMs = 15;
    reading.uncertaintyMs = 0;
    QCOMPARE(SiteClockLabel::Text(reading), QStringLiteral("ｻｲﾄ時計 +0.015秒"));
}

QTEST_MAIN(ItemDialogsTest)
#include "ItemDialogsTest.moc"
