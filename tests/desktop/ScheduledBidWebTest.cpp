// Scheduled bids from the main window against sitesim: one made from the
// result list's menu goes out on its own before an end a few seconds away,
// the dialog keeps a bad entry from becoming a bid, and a bid taken back
// before its moment never reaches the site.

#include "DesktopWorld.h"
#include "NextModal.h"
#include "OpenMainFrame.h"

#include "app/CommandIds.h"
#include "base/DesktopText.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/ScheduledBidRunner.h"
#include "base/MemorySettingsStore.h"
#include "base/SettingsTable.h"
#include "item/KeloBattleWnd.h"
#include "item/KeloHtmlView.h"
#include "item/KeloScheduleBidDlg.h"
#include "item/ScheduledBids.h"
#include "listing/KeloDataView.h"
#include "net/JString.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;

namespace {

const QString KEYWORD = QStringLiteral("管理00番");
const std::string CONTROL = "control.sitesim.test";

long Digits(std::string_view text) {
    long value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    return value;
}

// The member's lines of the bid log for one auction.
QStringList MemberBids(kelo::test::SitesimProcess& site, const std::string& id) {
    QStringList bids;
    for (const QString& line : QString::fromStdString(site.Get(CONTROL, "/bidlog?aID=" + id)).split(u'\n'))
        if (line.section(u'\t', 1, 1) == QStringLiteral("demo"))
            bids << line;
    return bids;
}

} // namespace

class ScheduledBidWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;

    void Search() {
        frame_->KeywordBox()->setCurrentText(KEYWORD);
        frame_->OnCommand(SEARCH_TARGET_ALL);
    }

    // Ends the auction of a listed row some seconds from now; its id.
    std::string EndSoon(int row, double seconds) {
        const std::string id = ItemIdFromUrl(frame_->DataView()->Row(row).url);
        int status = 0;
        world_->Site().Get(CONTROL, "/end?aID=" + id + "&seconds=" + std::to_string(seconds), &status);
        return status == 200 ? id : std::string();
    }

    // Schedules a bid on a listed row through the list's menu and the
    // dialog; the dialog's refusal, empty when the bid was scheduled.
    QString ScheduleFromMenu(int row, long maximum, int lead) {
        frame_->DataView()->SelectRow(row);
        QString refusal = QStringLiteral("the dialog did not open");
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloScheduleBidDlg*>(modal);
            if (!dialog)
                return;
            dialog->AmountField()->setText(QString::number(maximum));
            dialog->LeadField()->setText(QString::number(lead));
            QTest::mouseClick(dialog->ScheduleButton(), Qt::LeftButton);
            refusal = dialog->isVisible() ? dialog->RefusalLine()->text() : QString();
        });
        emit frame_->DataView()->menuCommand(ID_SCHEDULE_BID);
        return refusal;
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        // The options' password: no prompt interrupts the test.
        WriteStringSetting(world_->Settings(), Setting::VantoPassword, "demo");
        frame_ = OpenMainFrame(*world_);
        QVERIFY(frame_);
        QVERIFY(world_->SignIn());
        Search();
        QVERIFY(frame_->DataView()->RowCount() > 10);
    }

    void cleanupTestCase() {
        frame_.reset();
        world_.reset();
    }

    void listMenuBidFiresBeforeTheEnd() {
        const int row = 7;
        const ListingRow listed = frame_->DataView()->Row(row);
        const std::string id = EndSoon(row, 6);
        QVERIFY(!id.empty());
        // Far above anything the catalogue's bidders go to.
        const long maximum = Digits(listed.price) * 10 + 100000;
        frame_->DataView()->SelectRow(row);

        QStringList problems;
        bool shown = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloScheduleBidDlg*>(modal);
            if (!dialog) {
                problems << QStringLiteral("not the schedule dialog: ") + modal->objectName();
                return;
            }
            shown = true;
            if (dialog->TitleLabel()->text() != FromSjis(listed.title))
                problems << QStringLiteral("title ") + dialog->TitleLabel()->text();
            if (dialog->CancelBidButton()->isVisible())
                problems << QStringLiteral("cancel offered without a scheduled bid");
            if (!QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(dialog->EndLabel()->text())
                     .hasMatch())
                problems << QStringLiteral("end ") + dialog->EndLabel()->text();
            if (dialog->QuantityField()->text() != QStringLiteral("1") ||
                dialog->LeadField()->text() != QStringLiteral("8"))
                problems << QStringLiteral("defaults");
            // Bad entries are refused in the dialog, which stays open.
            const struct {
                const char* amount;
                const char* quantity;
                const char* lead;
            } bad[] = {{"0", "1", "3"}, {"12a", "1", "3"}, {"5000", "0", "3"}, {"5000", "1", "0"}, {"5000", "1", "601"}};
            for (const auto& entry : bad) {
                dialog->AmountField()->setText(QString::fromLatin1(entry.amount));
                dialog->QuantityField()->setText(QString::fromLatin1(entry.quantity));
                dialog->LeadField()->setText(QString::fromLatin1(entry.lead));
                dialog->RefusalLine()->clear();
                QTest::mouseClick(dialog->ScheduleButton(), Qt::LeftButton);
                if (!dialog->isVisible() || dialog->RefusalLine()->text().isEmpty())
                    problems << QStringLiteral("accepted %1/%2/%3").arg(entry.amount, entry.quantity, entry.lead);
                if (!dialog->isVisible())
                    return;
            }
            SaveScreenshot(dialog, "schedule-bid-refused");
            dialog->AmountField()->setText(QString::number(maximum));
            dialog->QuantityField()->setText(QStringLiteral("1"));
            dialog->LeadField()->setText(QStringLiteral("3"));
            QTest::mouseClick(dialog->ScheduleButton(), Qt::LeftButton);
            if (dialog->isVisible())
                problems << QStringLiteral("refused: ") + dialog->RefusalLine()->text();
        });
        // Nothing was scheduled by the refused entries, so nothing went out.
        QSignalSpy finished(frame_->BidRunner(), &ScheduledBidRunner::bidFinished);
        emit frame_->DataView()->menuCommand(ID_SCHEDULE_BID);
        QVERIFY(shown);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        const ScheduledBid* bid = frame_->BidRunner()->Store().Find(listed.url);
        QVERIFY(bid);
        QCOMPARE(bid->state, ScheduledBidState::Pending);
        QCOMPARE(bid->maxAmount, int(maximum));
        QCOMPARE(bid->leadSeconds, 3);
        QVERIFY(MemberBids(world_->Site(), id).isEmpty());

        QSignalSpy outcome(frame_->BidRunner(), &ScheduledBidRunner::outcomeKnown);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY2(finished.front().at(1).toInt() == int(ScheduledBidState::Leads),
                 qPrintable(finished.front().at(2).toString()));
        const QStringList bids = MemberBids(world_->Site(), id);
        QVERIFY(!bids.isEmpty());
        QVERIFY2(bids.back().endsWith(QStringLiteral("accepted")), qPrintable(bids.join(u'\n')));
        // Within a second of its moment, on the site's clock.
        const long long moment = frame_->BidRunner()->Store().Find(listed.url)->FireAtMs();
        const long long late = bids.front().section(u'\t', 3, 3).toLongLong() - moment;
        qInfo("the bid arrived %lld ms after its moment", late);
        QVERIFY2(late >= 0 && late < 1000, qPrintable(bids.front()));
        QCOMPARE(frame_->BidRunner()->LastReport(), finished.front().at(2).toString());
        // The outcome stays in the store, for this run and the next.
        ScheduledBids again;
        QVERIFY(again.Load(0));
        QVERIFY(again.Find(listed.url));
        QCOMPARE(again.Find(listed.url)->state, ScheduledBidState::Leads);

        // After the end the ended page is read and the outcome told: a win,
        // or a loss when the seller's reserve was not reached.
        QTRY_COMPARE_WITH_TIMEOUT(outcome.count(), 1, 10000);
        QCOMPARE(outcome.front().at(0).toString(), FromSjis(listed.url));
        const QString told = frame_->BidRunner()->LastReport();
        QVERIFY2(told.startsWith(outcome.front().at(1).toBool() ? QStringLiteral("落札しました")
                                                                 : QStringLiteral("落札できませんでした")),
                 qPrintable(told));
        QVERIFY(told.contains(FromSjis(listed.title)));
    }

    // A bid left waiting by an earlier run goes out after a restart, one
    // whose moment passed while no Kelo ran is reported as missed, and the
    // battle window shows the waiting bid in its row.
    void restartFiresTheWaitingBidAndReportsTheMissedOne() {
        const ListingRow waiting = frame_->DataView()->Row(13);
        const ListingRow passed = frame_->DataView()->Row(15);
        const std::string id = EndSoon(13, 6);
        QVERIFY(!id.empty());
        {
            // What the earlier run left in the file.
            ScheduledBids earlier;
            QVERIFY(earlier.Load(SiteNowMs()));
            ScheduledBid bid;
            bid.url = waiting.url;
            bid.title = waiting.title;
            bid.maxAmount = int(Digits(waiting.price) * 10 + 100000);
            bid.leadSeconds = 2;
            bid.endMs = FetchItemEndMs(waiting.url);
            QVERIFY(bid.endMs > SiteNowMs());
            std::string refusal;
            QVERIFY(earlier.Schedule(bid, refusal));
            bid.url = passed.url;
            bid.title = passed.title;
            bid.endMs = SiteNowMs() - 60000;
            QVERIFY(earlier.Schedule(bid, refusal));
        }
        frame_->OnCommand(ID_BATTLE_MODE);
        KeloBattleWnd* battle = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<KeloBattleWnd*>(window))
                battle = found;
        QVERIFY(battle);

        QSignalSpy finished(frame_->BidRunner(), &ScheduledBidRunner::bidFinished);
        frame_->BidRunner()->Start();
        QMessageBox* missed = frame_->findChild<QMessageBox*>(QStringLiteral("missedScheduledBids"));
        QVERIFY(missed);
        QVERIFY2(missed->text().contains(FromSjis(passed.title)), qPrintable(missed->text()));
        QVERIFY(!missed->text().contains(FromSjis(waiting.title)));
        missed->close();

        const auto scheduledCell = [battle](const std::string& url) {
            const int row = battle->Model()->RowOfUrl(FromSjis(url));
            return row < 0 ? QStringLiteral("(no row)")
                           : battle->Model()->index(row, BATTLE_COLUMN_SCHEDULED).data().toString();
        };
        QVERIFY2(scheduledCell(waiting.url).endsWith(QStringLiteral("円")), qPrintable(scheduledCell(waiting.url)));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY2(finished.front().at(1).toInt() == int(ScheduledBidState::Leads),
                 qPrintable(finished.front().at(2).toString()));
        QCOMPARE(scheduledCell(waiting.url), QStringLiteral("入札済"));
        QCOMPARE(MemberBids(world_->Site(), id).size(), 1);
        QCOMPARE(MemberBids(world_->Site(), ItemIdFromUrl(passed.url)).size(), 0);
        battle->close();
    }

    void cancelledBidNeverFires() {
        const int row = 9;
        const ListingRow listed = frame_->DataView()->Row(row);
        const std::string id = EndSoon(row, 4);
        QVERIFY(!id.empty());
        QSignalSpy finished(frame_->BidRunner(), &ScheduledBidRunner::bidFinished);
        const QString refusal = ScheduleFromMenu(row, Digits(listed.price) * 10 + 100000, 2);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(frame_->BidRunner()->Store().Find(listed.url));

        bool offered = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloScheduleBidDlg*>(modal);
            if (!dialog)
                return;
            offered = dialog->CancelBidButton()->isVisible();
            SaveScreenshot(dialog, "schedule-bid-pending");
            QTest::mouseClick(dialog->CancelBidButton(), Qt::LeftButton);
        });
        emit frame_->DataView()->menuCommand(ID_SCHEDULE_BID);
        QVERIFY(offered);
        QVERIFY(!frame_->BidRunner()->Store().Find(listed.url));

        // Past the moment and the end: nothing went out.
        QTest::qWait(4500);
        QCOMPARE(finished.count(), 0);
        QVERIFY(MemberBids(world_->Site(), id).isEmpty());
    }

    // The site moved the end after the bid was scheduled: the item page is
    // read again before the moment, and the bid follows the new end instead
    // of going out early at the old one.
    void bidFollowsAnEndTheSiteMoved() {
        const int row = 11;
        const ListingRow listed = frame_->DataView()->Row(row);
        const std::string id = EndSoon(row, 8);
        QVERIFY(!id.empty());
        QSignalSpy finished(frame_->BidRunner(), &ScheduledBidRunner::bidFinished);
        const QString refusal = ScheduleFromMenu(row, Digits(listed.price) * 10 + 100000, 3);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        const long long scheduledEnd = frame_->BidRunner()->Store().Find(listed.url)->endMs;
        // Later by three seconds, before the runner reads the page again.
        QVERIFY(!EndSoon(row, 11).empty());

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        ScheduledBids stored;
        QVERIFY(stored.Load(0));
        const ScheduledBid* bid = stored.Find(listed.url);
        QVERIFY(bid);
        QVERIFY2(bid->state == ScheduledBidState::Leads, qPrintable(finished.front().at(2).toString()));
        QVERIFY2(bid->endMs >= scheduledEnd + 2000, "the moved end was not followed");
        const QStringList bids = MemberBids(world_->Site(), id);
        QVERIFY(!bids.isEmpty());
        const long long arrival = bids.front().section(u'\t', 3, 3).toLongLong();
        // Not before the moment counted from the new end.
        QVERIFY2(arrival >= bid->FireAtMs(), qPrintable(bids.front()));
        QVERIFY(arrival < bid->endMs);
    }
};

QTEST_MAIN(ScheduledBidWebTest)
#include "ScheduledBidWebTest.moc"
