// The window's scheduled bids when the site has ended the member's session
// before a bid is prepared: with the ID and password in the options Kelo
// signs in again by itself and the bid goes at its moment; without them the
// user is told at once, in the status bar and the notification area, well
// before the moment, and the bid ends failed with the reason.

#include "DesktopWorld.h"
#include "NextModal.h"
#include "OpenMainFrame.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/ScheduledBidRunner.h"
#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "item/KeloHtmlView.h"
#include "item/ScheduledBids.h"
#include "listing/KeloDataView.h"
#include "net/JString.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;

namespace {

const std::string CONTROL = "control.sitesim.test";
constexpr int LEAD_SECONDS = 2;
// Far enough for the preparation to start at once, with time to spare
// before the moment.
constexpr int END_IN_SECONDS = 14;
// "At once": the news must come this long before the moment at least.
constexpr long long WELL_BEFORE_MS = 6000;

long Digits(std::string_view text) {
    long value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = value * 10 + (c - '0');
    return value;
}

} // namespace

class ScheduledBidSignInWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    int nextRow_ = 3;

    void SetOptions(const char* id, const char* password) {
        WriteStringSetting(world_->Settings(), Setting::VantoId, id);
        WriteStringSetting(world_->Settings(), Setting::VantoPassword, password);
    }

    // The member signed in, then the session ended on the site.
    bool LoseSession() {
        int status = 0;
        return world_->SignIn() && world_->Site().Get(CONTROL, "/signout", &status) == "ok\n" && status == 200;
    }

    // A listed auction made to end soon, its bid left in the store as a
    // run of Kelo would, and the runner started on it; the bid.
    ScheduledBid ScheduleEndingSoon() {
        const ListingRow listed = frame_->DataView()->Row(nextRow_++);
        int status = 0;
        world_->Site().Get(CONTROL,
                           "/end?aID=" + ItemIdFromUrl(listed.url) + "&seconds=" + std::to_string(END_IN_SECONDS),
                           &status);
        ScheduledBid bid;
        bid.url = listed.url;
        bid.title = listed.title;
        bid.maxAmount = int(Digits(listed.price) * 10 + 100000);
        bid.leadSeconds = LEAD_SECONDS;
        bid.endMs = FetchItemEndMs(listed.url);
        ScheduledBids store;
        std::string refusal;
        if (status != 200 || bid.endMs <= SiteNowMs() || !store.Load(SiteNowMs()) || !store.Schedule(bid, refusal))
            return {};
        frame_->BidRunner()->Start();
        return bid;
    }

    // The member's lines of the bid log for one auction.
    QStringList MemberBids(const std::string& url) {
        QStringList bids;
        for (const QString& line :
             QString::fromStdString(world_->Site().Get(CONTROL, "/bidlog?aID=" + ItemIdFromUrl(url))).split(u'\n'))
            if (line.section(u'\t', 1, 1) == QStringLiteral("demo"))
                bids << line;
        return bids;
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        frame_ = OpenMainFrame(*world_);
        QVERIFY(frame_);
        frame_->KeywordBox()->setCurrentText(QStringLiteral("管理00番"));
        frame_->OnCommand(SEARCH_TARGET_ALL);
        QVERIFY(frame_->DataView()->RowCount() > 10);
    }

    void cleanupTestCase() {
        frame_.reset();
        world_.reset();
    }

    void signsInAgainAndTheBidGoes() {
        SetOptions("demo", "demo");
        QVERIFY(LoseSession());
        QSignalSpy alerted(frame_->BidRunner(), &ScheduledBidRunner::alerted);
        QSignalSpy finished(frame_->BidRunner(), &ScheduledBidRunner::bidFinished);
        const ScheduledBid bid = ScheduleEndingSoon();
        QVERIFY(!bid.url.empty());

        QTRY_VERIFY_WITH_TIMEOUT(frame_->BidRunner()->LastReport().contains(QStringLiteral("ﾛｸﾞｲﾝし直しました")), 5000);
        QVERIFY(SiteNowMs() < bid.FireAtMs() - WELL_BEFORE_MS);
        QTRY_VERIFY_WITH_TIMEOUT(frame_->BidRunner()->Store().IsPrepared(bid.url), 5000);

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        const int state = finished.front().at(1).toInt();
        QVERIFY2(state == int(ScheduledBidState::Leads) || state == int(ScheduledBidState::Outbid),
                 qPrintable(finished.front().at(2).toString()));
        const QStringList bids = MemberBids(bid.url);
        QVERIFY2(bids.size() == 1 && bids.front().endsWith(QStringLiteral("accepted")), qPrintable(bids.join(u'\n')));
        const long long late = bids.front().section(u'\t', 3, 3).toLongLong() - bid.FireAtMs();
        QVERIFY2(late >= 0 && late < 1000, qPrintable(bids.front()));
        QCOMPARE(alerted.count(), 0);
    }

    void tellsAtOnceWhenItCannotSignIn_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("told");    // in the notice
        QTest::addColumn<QString>("outcome"); // in the failed bid's outcome
        QTest::addColumn<int>("refusals");    // the sign-in's own messages
        QTest::newRow("no ID in the options") << QString() << QStringLiteral("demo")
                                              << QStringLiteral("ﾛｸﾞｲﾝしていません")
                                              << QStringLiteral("Vantoにﾛｸﾞｲﾝしていません") << 0;
        QTest::newRow("sign-in refused") << QStringLiteral("demo") << QStringLiteral("wrong")
                                         << QStringLiteral("ﾛｸﾞｲﾝしていません")
                                         << QStringLiteral("Vantoにﾛｸﾞｲﾝしていません") << 1;
        QTest::newRow("no password at all") << QStringLiteral("demo") << QString()
                                            << QStringLiteral("ﾊﾟｽﾜｰﾄﾞがないため")
                                            << QStringLiteral("ﾊﾟｽﾜｰﾄﾞがありません") << 0;
    }

    void tellsAtOnceWhenItCannotSignIn() {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, told);
        QFETCH(QString, outcome);
        QFETCH(int, refusals);
        kelo::test::RecordingMessageBox messages;
        SetOptions(id.toLatin1().constData(), password.toLatin1().constData());
        QVERIFY(LoseSession());
        QSignalSpy alerted(frame_->BidRunner(), &ScheduledBidRunner::alerted);
        QSignalSpy finished(frame_->BidRunner(), &ScheduledBidRunner::bidFinished);
        // A waiting bid without a password has the window ask for one: not given.
        OnNextModal([](QWidget*) {});
        const ScheduledBid bid = ScheduleEndingSoon();
        QVERIFY(!bid.url.empty());

        QTRY_COMPARE_WITH_TIMEOUT(alerted.count(), 1, 5000);
        QVERIFY(SiteNowMs() < bid.FireAtMs() - WELL_BEFORE_MS);
        const QString text = alerted.front().at(0).toString();
        QVERIFY2(text.contains(told) && text.contains(FromSjis(bid.title)), qPrintable(text));
        QTRY_COMPARE_WITH_TIMEOUT(frame_->statusBar()->currentMessage(), text, 2000);
        SaveScreenshot(frame_.get(), "scheduled-bid-sign-in-told");

        // Failed at the moment with the reason; told once all along.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.front().at(1).toInt(), int(ScheduledBidState::Failed));
        QVERIFY2(finished.front().at(2).toString().contains(outcome), qPrintable(finished.front().at(2).toString()));
        QCOMPARE(alerted.count(), 1);
        QVERIFY(MemberBids(bid.url).isEmpty());
        // A refused sign-in is tried once, not at every preparation.
        int refused = 0;
        for (const auto& shown : messages.shown)
            refused += FromSjis(shown.text).contains(QStringLiteral("ﾛｸﾞｲﾝに失敗しました"));
        QCOMPARE(refused, refusals);
    }
};

QTEST_MAIN(ScheduledBidSignInWebTest)
#include "ScheduledBidSignInWebTest.moc"
