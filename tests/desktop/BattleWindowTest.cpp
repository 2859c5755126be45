// The battle window: its refresh cadence, its countdown texts and colours,
// the merging of the member's lists, the one-page-per-second reading, and the
// double click that shows an item in the main window.

#include "DesktopWorld.h"
#include "PointerGestures.h"
#include "PopupMenuProbe.h"

#include "base/NetworkOperation.h"
#include "item/BattleListModel.h"
#include "item/KeloBattleWnd.h"
#include "listing/MyAuctionLoader.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <map>

using kelo::desktop::BATTLE_COLUMN_HIGH_BIDDER;
using kelo::desktop::BATTLE_COLUMN_TIME_LEFT;
using kelo::desktop::BATTLE_COLUMN_TITLE;
using kelo::desktop::BATTLE_END_UNKNOWN;
using kelo::desktop::BATTLE_NO_REFRESH;
using kelo::desktop::BattleRow;
using kelo::desktop::BattleSources;
using kelo::desktop::KeloBattleWnd;
using kelo::desktop::test::SaveScreenshot;

namespace {

// Every time here is in milliseconds, the unit the clock functions, the row ends and the cadence
// all use; the larger spans are built up from the second so each case reads as its length.
constexpr long long SECOND = 1000;
constexpr long long MINUTE = 60 * SECOND;
constexpr long long HOUR = 60 * MINUTE;
constexpr long long DAY = 24 * HOUR;
// An arbitrary site time, far from the epoch like a real one.
constexpr long long T0 = 1'800'000'000'000LL;

// Fills only the address, title, price and leader of a row; every other field keeps BattleRow's
// own default, and price and bidder stay empty unless given.
BattleRow Row(const char* url, const char* title, const char* price = "", const char* bidder = "") {
    BattleRow row;
    row.url = QString::fromUtf8(url);
    row.title = QString::fromUtf8(title);
    row.price = QString::fromUtf8(price);
    row.highBidder = QString::fromUtf8(bidder);
    return row;
}

// Reads a cell's display text through the window's model, the same text the list shows.
QString Cell(const KeloBattleWnd& window, int row, int column) {
    return window.Model()->index(row, column).data().toString();
}

} // namespace

// Each slot ending in _data fills the table its namesake runs once per row; the other slots drive
// the window or its model through a clock and sources set by the test, so time moves only when the
// test moves it.
class BattleWindowTest : public QObject {
    Q_OBJECT
private slots:
    void RefreshCadence_data();
    void RefreshCadence();
    void TimeLeftTextAndColour_data();
    void TimeLeftTextAndColour();
    void TickRedrawsOnlyWhatTheSecondChanged();
    void MemberListsAndAddedItemsMergeByUrl();
    void ClosedWhileItsListsLoad();
    void ReadsOneDuePagePerSecond();
    void DoubleClickShowsTheItem();
    void RowMenuShowsSchedulesAndRemoves();
    void ReadingsMarkTheOvertakenAndTellTheOutcome();
    void ScheduledBidsShowInTheirRows();
};

// Each row gives the clock, the end, the last reading and the fast switch, then the moment the
// next reading is due; the worked sums are in the rows below.
void BattleWindowTest::RefreshCadence_data() {
    QTest::addColumn<long long>("now");
    QTest::addColumn<long long>("end");
    QTest::addColumn<long long>("last");
    QTest::addColumn<bool>("fast");
    QTest::addColumn<long long>("next");
    const long long end = T0 + HOUR;
    // A last reading of -1 means never read: due at once, at now itself, whatever the end.
    QTest::newRow("never read") << T0 << BATTLE_END_UNKNOWN << -1LL << true << T0;
    // Without a known end the pace is a minute after the last reading: T0 + 60 s.
    QTest::newRow("end unknown") << T0 << BATTLE_END_UNKNOWN << T0 << true << T0 + MINUTE;
    QTest::newRow("far from the end") << T0 << end << T0 << true << T0 + MINUTE;
    // The minute after end - 200 s would be end - 140 s, already inside the last 3 minutes, so the
    // due time is pulled back to end - 180 s, the moment the fast pace begins.
    QTest::newRow("the fast pace starts on time") << T0 << end << end - 200 * SECOND << true << end - 3 * MINUTE;
    // Inside the last 3 minutes with the switch on the pace is 10 seconds: end - 100 s + 10 s =
    // end - 90 s; with it off the minute holds, end - 100 s + 60 s = end - 40 s.
    QTest::newRow("last 3 minutes, fast") << T0 << end << end - 100 * SECOND << true << end - 90 * SECOND;
    QTest::newRow("last 3 minutes, switch off") << T0 << end << end - 100 * SECOND << false << end - 40 * SECOND;
    // A reading taken before the end still gets its follow-up after the end, end - 5 s + 10 s =
    // end + 5 s, so the final state gets read.
    QTest::newRow("read before the end, due after it") << end + SECOND << end << end - 5 * SECOND << true
                                                       << end + 5 * SECOND;
    // A reading taken after the end is final: no further reading is ever due.
    QTest::newRow("read after the end: final") << end + MINUTE << end << end + SECOND << true << BATTLE_NO_REFRESH;
}

void BattleWindowTest::RefreshCadence() {
    QFETCH(long long, now);
    QFETCH(long long, end);
    QFETCH(long long, last);
    QFETCH(bool, fast);
    QFETCH(long long, next);
    // The cadence is a function of its four inputs alone, so each row is checked without a window.
    QCOMPARE(kelo::desktop::NextRefreshMs(now, end, last, fast), next);
}

// Whole units are floored, so 5 h 59 min reads 5時間 and 59.999 s reads 59秒, except that a running
// remainder under a second still reads 1秒: only zero reads 終了.
void BattleWindowTest::TimeLeftTextAndColour_data() {
    QTest::addColumn<long long>("left");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour"); // invalid: the palette's text colour
    // A default QColor is invalid and stands for the palette's own text colour; as the rows below
    // show, hours away is blue and the last hours down to the last second are red.
    const QColor red(255, 0, 0), blue(0, 0, 255), palette;
    QTest::newRow("days") << 2 * DAY + 5 * HOUR << QStringLiteral("2日") << palette;
    QTest::newRow("hours") << 5 * HOUR + 59 * MINUTE << QStringLiteral("5時間") << blue;
    QTest::newRow("the last hours") << HOUR + 30 * MINUTE << QStringLiteral("1時間") << red;
    QTest::newRow("minutes") << 12 * MINUTE + 59 * SECOND << QStringLiteral("12分") << red;
    QTest::newRow("the last minute") << 59 * SECOND + 999 << QStringLiteral("59秒") << red;
    QTest::newRow("under a second, still running") << 400LL << QStringLiteral("1秒") << red;
    QTest::newRow("over") << 0LL << QStringLiteral("終了") << palette;
}

void BattleWindowTest::TimeLeftTextAndColour() {
    QFETCH(long long, left);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    // The free functions take the clock and the end separately, so left is passed as an end that
    // far after T0.
    QCOMPARE(kelo::desktop::BattleTimeLeftText(T0, T0 + left), text);
    QCOMPARE(kelo::desktop::BattleRowColour(T0, T0 + left), colour);

    // The same through the window's model, which reads its clock.
    long long now = T0;
    // The model takes its clock as a function; the lambda holds now by reference, so changing now
    // moves the model's time without touching the model.
    kelo::desktop::BattleListModel model([&now] { return now; });
    BattleRow row = Row("https://page.vanto.test/item/x1", "x");
    row.endMs = T0 + left;
    model.AddRow(row);
    QCOMPARE(model.index(0, BATTLE_COLUMN_TIME_LEFT).data().toString(), text);
    QCOMPARE(model.index(0, BATTLE_COLUMN_TITLE).data(Qt::ForegroundRole).value<QColor>(), colour);
    // An end not read yet: no time left, in the colour of a result row without one.
    QCOMPARE(kelo::desktop::BattleTimeLeftText(T0, BATTLE_END_UNKNOWN), QString());
    QCOMPARE(kelo::desktop::BattleRowColour(T0, BATTLE_END_UNKNOWN), QColor(Qt::darkCyan));
}

void BattleWindowTest::TickRedrawsOnlyWhatTheSecondChanged() {
    long long now = T0;
    kelo::desktop::BattleListModel model([&now] { return now; });
    // Three rows: one days away, one in its last seconds, and one 500 ms past two hours, which one
    // second later crosses into its last hour; the span is appended to the address to keep the
    // three addresses apart.
    for (long long left : {2 * DAY + HOUR, 30 * SECOND, 2 * HOUR + 500}) {
        BattleRow row = Row("https://page.vanto.test/item/x", "x");
        row.url += QString::number(left);
        row.endMs = T0 + left;
        model.AddRow(row);
    }
    // This first tick settles the texts, and the spy is made only after it, so the count below
    // covers the change of one second alone.
    model.Tick();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    now += SECOND;
    model.Tick();
    // The days stay; the seconds tick in their cell alone; "2時間" turns
    // into "1時間" and the row takes the red of its last hours.
    QCOMPARE(changed.size(), 2);
    const auto topLeft = [&](int signal) { return changed.at(signal).at(0).value<QModelIndex>(); };
    const auto bottomRight = [&](int signal) { return changed.at(signal).at(1).value<QModelIndex>(); };
    // The signals come in row order: the seconds row changes only its time-left cell, while the
    // row that turned red changes every column, from 0 to the last.
    QCOMPARE(topLeft(0).row(), 1);
    QCOMPARE(topLeft(0).column(), int(BATTLE_COLUMN_TIME_LEFT));
    QCOMPARE(bottomRight(0).column(), int(BATTLE_COLUMN_TIME_LEFT));
    QCOMPARE(topLeft(1).row(), 2);
    QCOMPARE(topLeft(1).column(), 0);
    QCOMPARE(bottomRight(1).column(), int(kelo::desktop::BATTLE_COLUMN_COUNT - 1));
}

void BattleWindowTest::MemberListsAndAddedItemsMergeByUrl() {
    // Records which member lists the window asks for and in what order; biddingFails switches the
    // bidding list to the failure path at will.
    std::vector<int> asked;
    long long now = T0;
    BattleSources sources;
    sources.nowMs = [&now] { return now; };
    bool biddingFails = false;
    // The watch list gives two rows without a leader; any other list, the bidding one here,
    // repeats b2 with its leader and adds c3, so the two lists share one address.
    sources.loadMyAuctionList = [&asked, &biddingFails](int list, QString& failure) {
        asked.push_back(list);
        if (list == kelo::MY_AUCTION_BIDDING && biddingFails) {
            failure = QStringLiteral("読み込みに失敗しました");
            return std::vector<BattleRow>{};
        }
        if (list == kelo::MY_AUCTION_WATCH_RUNNING)
            return std::vector<BattleRow>{Row("https://page.vanto.test/item/a1", "懐中時計", "1,000"),
                                          Row("https://page.vanto.test/item/b2", "万年筆", "2,500")};
        return std::vector<BattleRow>{Row("https://page.vanto.test/item/b2", "万年筆", "2,500", "sorel_fan"),
                                      Row("https://page.vanto.test/item/c3", "古伊万里", "8,000", "ferra77")};
    };
    // A QPointer turns null once the window is deleted, which is how the end of each test knows
    // the close went through.
    QPointer<KeloBattleWnd> window;
    {
        // Opened during another exchange with the site: the lists wait for its end.
        kelo::NetworkOperation listing;
        window = KeloBattleWnd::Open(sources);
        QTest::qWait(50);
        QVERIFY(asked.empty());
    }
    // QTRY_COMPARE keeps the event loop turning until the loads, released when the operation above
    // ended, have filled the three rows.
    QTRY_COMPARE(window->Model()->rowCount(), 3);
    // Watch list first, then bidding, matching the row order below: a1 and b2 from the watch list,
    // then c3.
    QCOMPARE(asked, (std::vector<int>{kelo::MY_AUCTION_WATCH_RUNNING, kelo::MY_AUCTION_BIDDING}));
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_TITLE), QStringLiteral("懐中時計"));
    QCOMPARE(Cell(*window, 1, BATTLE_COLUMN_TITLE), QStringLiteral("万年筆"));
    // The bidding list knew the bidder the watch list did not.
    QCOMPARE(Cell(*window, 1, BATTLE_COLUMN_HIGH_BIDDER), QStringLiteral("sorel_fan"));
    QCOMPARE(Cell(*window, 2, BATTLE_COLUMN_HIGH_BIDDER), QStringLiteral("ferra77"));

    // An address already listed keeps its row and its title; the name given here is not taken.
    window->AddItem(QStringLiteral("https://page.vanto.test/item/c3"), QStringLiteral("別名"));
    QCOMPARE(window->Model()->rowCount(), 3);
    QCOMPARE(Cell(*window, 2, BATTLE_COLUMN_TITLE), QStringLiteral("古伊万里"));
    window->AddItem(QStringLiteral("https://page.vanto.test/item/d4"), QStringLiteral("鉄瓶"));
    QCOMPARE(window->Model()->rowCount(), 4);
    // Loading again adds nothing twice.
    window->LoadMemberLists();
    QCOMPARE(window->Model()->rowCount(), 4);
    // A list that fails takes no row away and is told without a message box.
    biddingFails = true;
    window->LoadMemberLists();
    QCOMPARE(window->Model()->rowCount(), 4);
    // The failure text goes to the status bar, and the rows read before stay.
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("読み込みに失敗しました"));

    // The lists are read again five minutes after the last load, by a tick.
    biddingFails = false;
    asked.clear();
    // The last load ran with the clock at T0, so at T0 + 4 min the lists are not yet due and at T0
    // + 5 min both are asked again, in the same order.
    now = T0 + 4 * MINUTE;
    window->Tick();
    QVERIFY(asked.empty());
    now = T0 + 5 * MINUTE;
    window->Tick();
    QCOMPARE(asked, (std::vector<int>{kelo::MY_AUCTION_WATCH_RUNNING, kelo::MY_AUCTION_BIDDING}));
    window->close();
    QTRY_VERIFY(window.isNull());
}

void BattleWindowTest::ClosedWhileItsListsLoad() {
    // The user closes the window while a list is on its way; the pump of
    // the fetch deletes it before the load returns.
    BattleSources sources;
    // The clock is frozen at T0; only the first list load matters here.
    sources.nowMs = [] { return T0; };
    QPointer<KeloBattleWnd> window;
    int loads = 0;
    // The first load closes the window and flushes the deferred deletion the close queued, so the
    // window is gone before the load returns with a row and a failure text; loads staying at 1
    // shows no second list is asked for once the window is gone.
    sources.loadMyAuctionList = [&window, &loads](int, QString& failure) {
        ++loads;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        failure = QStringLiteral("読み込みに失敗しました");
        return std::vector<BattleRow>{Row("https://page.vanto.test/item/a1", "懐中時計", "1,000")};
    };
    window = KeloBattleWnd::Open(sources);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(loads, 1);
}

void BattleWindowTest::ReadsOneDuePagePerSecond() {
    long long now = T0;
    // a1 ends in 2 minutes, b2 in 5 hours, and c3's -2 makes its fetch fail.
    std::map<QString, long long> ends = {{QStringLiteral("https://page.vanto.test/item/a1"), T0 + 2 * MINUTE},
                                         {QStringLiteral("https://page.vanto.test/item/b2"), T0 + 5 * HOUR},
                                         {QStringLiteral("https://page.vanto.test/item/c3"), -2}};
    std::vector<QString> read;
    bool fast = true;
    BattleSources sources;
    sources.nowMs = [&now] { return now; };
    sources.fastRefresh = [&fast] { return fast; };
    // Stays true only if every fetch ran while an operation was marked busy, that is, while the
    // window held one around its reading.
    bool readAsOneOperation = true;
    // An end of -2 stands for a page that cannot be read, -1 for one without an end.
    sources.fetchState = [&](const QString& url, kelo::ItemPageState& state) {
        // The user's commands meanwhile are refused as busy.
        readAsOneOperation = readAsOneOperation && kelo::NetworkOperation::Busy();
        read.push_back(url);
        state.endMs = ends[url];
        return ends[url] != -2;
    };
    QPointer<KeloBattleWnd> window = KeloBattleWnd::Open(sources);
    window->AddItem(QStringLiteral("https://page.vanto.test/item/a1"), QStringLiteral("懐中時計"));
    window->AddItem(QStringLiteral("https://page.vanto.test/item/b2"), QStringLiteral("万年筆"));
    window->AddItem(QStringLiteral("https://page.vanto.test/item/c3"), QStringLiteral("古伊万里"));

    {
        // A listing or a bid runs (the tick came from its pump): nothing is read.
        kelo::NetworkOperation listing;
        window->Tick();
        QVERIFY(read.empty());
    }
    // Four ticks one second apart, T0 to T0 + 3 s: a1, b2 and c3 are each read once, a tick
    // apiece, and the fourth finds nothing due.
    for (int second = 0; second < 4; ++second) {
        window->Tick();
        now += SECOND;
    }
    QCOMPARE(read.size(), std::size_t(3)); // one per tick, then none due
    QVERIFY(readAsOneOperation);
    // a1, about 1 min 57 s from its end, is floored to 1分; b2, a few seconds short of 5 hours, to
    // 4時間.
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("1分"));
    QCOMPARE(Cell(*window, 1, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("4時間"));
    // A page that could not be read shows no end and is tried again later.
    QCOMPARE(Cell(*window, 2, BATTLE_COLUMN_TIME_LEFT), QString());

    // In its last 3 minutes the first row is read again 10 seconds later; the others wait their minute.
    read.clear();
    // a1 was read at T0, inside its last 3 minutes, so with the fast pace it is due at T0 + 10 s;
    // b2 waits for T0 + 60 s.
    now = T0 + 10 * SECOND;
    window->Tick();
    QCOMPARE(read, std::vector<QString>{QStringLiteral("https://page.vanto.test/item/a1")});
    // With the switch off, the minute holds for it too.
    fast = false;
    read.clear();
    now = T0 + 25 * SECOND;
    window->Tick();
    QVERIFY(read.empty());

    // The page names no end any more: the row is over and never read again.
    ends[QStringLiteral("https://page.vanto.test/item/a1")] = -1;
    now = T0 + 2 * MINUTE + 30 * SECOND;
    for (int second = 0; second < 3; ++second)
        window->Tick();
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("終了"));
    read.clear();
    // Ten minutes on, b2 and c3 are due again and read, two readings in three ticks, while a1 is
    // left out for good.
    now += 10 * MINUTE;
    for (int second = 0; second < 3; ++second)
        window->Tick();
    QCOMPARE(read.size(), std::size_t(2));
    QVERIFY(std::find(read.begin(), read.end(), QStringLiteral("https://page.vanto.test/item/a1")) == read.end());
    window->close();
    QTRY_VERIFY(window.isNull());
}

void BattleWindowTest::DoubleClickShowsTheItem() {
    long long now = T0;
    BattleSources sources;
    sources.nowMs = [&now] { return now; };
    // Rows go straight into the model, with ends seconds, minutes, hours and days away plus one
    // unknown, so the screenshot shows each time-left text and colour.
    QPointer<KeloBattleWnd> window = KeloBattleWnd::Open(sources);
    const struct {
        const char* url;
        const char* title;
        const char* price;
        const char* bidder;
        long long left;
    } samples[] = {
        {"https://page.vanto.test/item/a1", "アンティーク懐中時計", "12,000", "sorel_fan", 45 * SECOND},
        {"https://page.vanto.test/item/b2", "万年筆 14金", "2,500", "ferra77", 8 * MINUTE},
        {"https://page.vanto.test/item/c3", "古伊万里 皿", "8,000", "", 3 * HOUR},
        {"https://page.vanto.test/item/d4", "鉄瓶", "1,000", "", 2 * DAY},
        {"https://page.vanto.test/item/e5", "茶碗", "500", "", BATTLE_END_UNKNOWN},
    };
    for (const auto& sample : samples) {
        BattleRow row = Row(sample.url, sample.title, sample.price, sample.bidder);
        row.bids = QStringLiteral("3");
        row.endMs = sample.left == BATTLE_END_UNKNOWN ? BATTLE_END_UNKNOWN : T0 + sample.left;
        window->Model()->AddRow(row);
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));
    SaveScreenshot(window, "battle-window-rows");

    // itemActivated carries the row's address and title, in that order.
    QSignalSpy activated(window.data(), &KeloBattleWnd::itemActivated);
    QTreeView* list = window->List();
    const QRect second = list->visualRect(window->Model()->index(1, BATTLE_COLUMN_TITLE));
    kelo::desktop::test::DoubleClick(list->viewport(), second.center());
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("https://page.vanto.test/item/b2"));
    QCOMPARE(activated.at(0).at(1).toString(), QStringLiteral("万年筆 14金"));
    // Below the last row: nothing to show.
    kelo::desktop::test::DoubleClick(list->viewport(), QPoint(10, list->viewport()->height() - 5));
    QCOMPARE(activated.size(), 1);
    window->close();
    QTRY_VERIFY(window.isNull());
}

void BattleWindowTest::RowMenuShowsSchedulesAndRemoves() {
    BattleSources sources;
    sources.nowMs = [] { return T0; };
    // Only the watch list yields a row, a1, which the test also adds by hand; every other list is
    // empty.
    sources.loadMyAuctionList = [](int list, QString&) {
        return list == kelo::MY_AUCTION_WATCH_RUNNING
                   ? std::vector<BattleRow>{Row("https://page.vanto.test/item/a1", "懐中時計")}
                   : std::vector<BattleRow>{};
    };
    QPointer<KeloBattleWnd> window = KeloBattleWnd::Open(sources);
    window->AddItem(QStringLiteral("https://page.vanto.test/item/a1"), QStringLiteral("懐中時計"));
    window->AddItem(QStringLiteral("https://page.vanto.test/item/b2"), QStringLiteral("万年筆"));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy shown(window.data(), &KeloBattleWnd::itemActivated);
    QSignalSpy schedule(window.data(), &KeloBattleWnd::scheduleRequested);
    QTreeView* list = window->List();
    // The centre of a row's first cell, where the right click lands.
    const auto rowPoint = [&](int row) { return list->visualRect(window->Model()->index(row, 0)).center(); };
    // Right-clicks a row and chooses the entry with the given text from the menu that opens; the
    // returned run tells whether a menu showed and lists its entries with their text and enabled
    // state.
    const auto choose = [&](int row, const QString& entry) {
        return kelo::desktop::test::RunPopupMenu(
            [&] { kelo::desktop::test::RightClick(list->viewport(), rowPoint(row)); }, entry);
    };

    // The row menu has four entries; 予約入札... on b2 asks for a schedule with its address and title.
    const kelo::desktop::test::MenuRun run = choose(1, QStringLiteral("予約入札..."));
    QVERIFY(run.shown);
    QCOMPARE(run.entries.size(), std::size_t{4});
    QCOMPARE(schedule.size(), 1);
    QCOMPARE(schedule.at(0).at(0).toString(), QStringLiteral("https://page.vanto.test/item/b2"));
    QCOMPARE(schedule.at(0).at(1).toString(), QStringLiteral("万年筆"));
    QVERIFY(choose(0, QStringLiteral("表示")).shown);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("https://page.vanto.test/item/a1"));
    // Removing a1 leaves b2 as row 0.
    QVERIFY(choose(0, QStringLiteral("一覧から削除")).shown);
    QCOMPARE(window->Model()->rowCount(), 1);
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_TITLE), QStringLiteral("万年筆"));
    // The member's lists do not bring a removed row back; adding it does.
    window->LoadMemberLists();
    QCOMPARE(window->Model()->rowCount(), 1);
    window->AddItem(QStringLiteral("https://page.vanto.test/item/a1"), QStringLiteral("懐中時計"));
    QCOMPARE(window->Model()->rowCount(), 2);
    window->Model()->RemoveRow(1);

    // An ended row offers no scheduled bid.
    BattleRow over = window->Model()->Row(0);
    over.over = true;
    window->Model()->UpdateRow(0, over);
    // No entry is named; the run is read for its second entry, which stays listed but disabled.
    const kelo::desktop::test::MenuRun ended = choose(0, QString());
    QVERIFY(ended.shown);
    QCOMPARE(ended.entries[1].text, QStringLiteral("予約入札..."));
    QVERIFY(!ended.entries[1].enabled);
    window->close();
    QTRY_VERIFY(window.isNull());
}

void BattleWindowTest::ReadingsMarkTheOvertakenAndTellTheOutcome() {
    long long now = T0;
    const QString watched = QStringLiteral("https://page.vanto.test/item/w1");
    const QString bid = QStringLiteral("https://page.vanto.test/item/b2");
    std::map<QString, kelo::ItemPageState> pages;
    // Each page ends at T0 + 2 min with four bids and member demo; only the price, the leader and
    // the outcome vary.
    const auto page = [](const char* price, const char* leader, kelo::AuctionOutcome outcome) {
        kelo::ItemPageState state;
        state.endMs = T0 + 2 * MINUTE;
        state.price = price;
        state.bids = "4";
        state.highBidder = leader;
        state.member = "demo";
        state.outcome = outcome;
        return state;
    };
    bool noticeSwitch = true;
    BattleSources sources;
    sources.nowMs = [&now] { return now; };
    // The fast switch is always on, so within the last 3 minutes every row is due 10 seconds after
    // its last reading, which each now += 10 s below relies on.
    sources.fastRefresh = [] { return true; };
    sources.outbidNotice = [&noticeSwitch] { return noticeSwitch; };
    // Every fetch succeeds and copies the page set for that address.
    sources.fetchState = [&pages](const QString& url, kelo::ItemPageState& state) {
        state = pages[url];
        return true;
    };
    QPointer<KeloBattleWnd> window = KeloBattleWnd::Open(sources);
    QSignalSpy notices(window.data(), &KeloBattleWnd::notice);
    window->AddItem(bid, QStringLiteral("万年筆"));
    window->AddItem(watched, QStringLiteral("懐中時計"));
    // One tick reads one due page, so one tick per row reads them all when all are due.
    const auto readAll = [&] {
        for (int row = 0; row < window->Model()->rowCount(); ++row)
            window->Tick();
    };
    // The mark is the title cell's background colour; an invalid colour means the row is unmarked.
    const auto background = [&](int row) {
        return window->Model()->index(row, BATTLE_COLUMN_TITLE).data(Qt::BackgroundRole).value<QColor>();
    };
    using kelo::AuctionOutcome;
    using kelo::desktop::BattleNotice;

    // The member leads one; somebody else leads the watched one, which the member never bid on.
    pages[bid] = page("3,000", "demo", AuctionOutcome::Running);
    pages[watched] = page("900", "ferra77", AuctionOutcome::Running);
    readAll();
    QCOMPARE(Cell(*window, 0, kelo::desktop::BATTLE_COLUMN_PRICE), QStringLiteral("3,000"));
    QCOMPARE(Cell(*window, 0, kelo::desktop::BATTLE_COLUMN_BIDS), QStringLiteral("4"));
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_HIGH_BIDDER), QStringLiteral("demo"));
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("2分"));
    // The watched row, led by someone else but never by the member, stays unmarked and brings no
    // notice.
    QVERIFY(!background(0).isValid());
    QVERIFY(!background(1).isValid());
    QCOMPARE(notices.size(), 0);

    // Overtaken: marked and told once, however often it is read again.
    pages[bid] = page("3,500", "sorel_fan", AuctionOutcome::Running);
    // Two readings of the same overtaken page, 10 s apart; the single notice carries the address,
    // the kind Outbid and a text with the new price.
    for (int reading = 0; reading < 2; ++reading) {
        now += 10 * SECOND;
        readAll();
    }
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), bid);
    QCOMPARE(notices.at(0).at(1).value<BattleNotice>(), BattleNotice::Outbid);
    QVERIFY(notices.at(0).at(2).toString().contains(QStringLiteral("3,500")));
    QCOMPARE(background(0), QColor(255, 221, 221));
    QVERIFY(!background(1).isValid());

    // Leading again clears the mark; overtaken with the switch off: marked, not told.
    pages[bid] = page("4,000", "demo", AuctionOutcome::Running);
    now += 10 * SECOND;
    readAll();
    QVERIFY(!background(0).isValid());
    noticeSwitch = false;
    pages[bid] = page("4,500", "sorel_fan", AuctionOutcome::Running);
    now += 10 * SECOND;
    readAll();
    // With the notices switched off the row is still marked, and the count stays at 1.
    QCOMPARE(background(0), QColor(255, 221, 221));
    QCOMPARE(notices.size(), 1);
    SaveScreenshot(window, "battle-window-outbid");

    // After the end: lost is told whatever the switch; won shows in the row.
    pages[bid] = page("4,500", "sorel_fan", AuctionOutcome::Lost);
    pages[watched] = page("1,200", "demo", AuctionOutcome::Won);
    // Last read at T0 + 40 s, both rows are due; read now, after the end at T0 + 2 min, each
    // reading is final.
    now = T0 + 3 * MINUTE;
    readAll();
    // Lost is told although the switch is still off, and Won follows for the watched row, in row
    // order.
    QCOMPARE(notices.size(), 3);
    QCOMPARE(notices.at(1).at(1).value<BattleNotice>(), BattleNotice::Lost);
    QCOMPARE(notices.at(2).at(1).value<BattleNotice>(), BattleNotice::Won);
    QCOMPARE(Cell(*window, 0, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("終了"));
    QCOMPARE(Cell(*window, 1, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("落札"));
    // The won row shows 落札 on a light green ground; the lost one shows only 終了.
    QCOMPARE(background(1), QColor(214, 245, 214));
    // Over: never read or told again.
    now += 10 * MINUTE;
    // The readings after the end were final, so ten minutes on nothing is read and no notice
    // follows.
    readAll();
    QCOMPARE(notices.size(), 3);
    window->close();
    QTRY_VERIFY(window.isNull());
}

void BattleWindowTest::ScheduledBidsShowInTheirRows() {
    BattleSources sources;
    sources.nowMs = [] { return T0; };
    QPointer<KeloBattleWnd> window = KeloBattleWnd::Open(sources);
    window->AddItem(QStringLiteral("https://page.vanto.test/item/a1"), QStringLiteral("懐中時計"));
    // Every bid has a ceiling of 12000 and ends an hour after T0; only the address and the state
    // vary.
    const auto scheduled = [](const char* url, kelo::ScheduledBidState state) {
        kelo::ScheduledBid bid;
        bid.url = url;
        bid.title = "title";
        bid.maxAmount = 12000;
        bid.endMs = T0 + HOUR;
        bid.state = state;
        return bid;
    };
    window->ShowScheduledBids({scheduled("https://page.vanto.test/item/a1", kelo::ScheduledBidState::Pending),
                               scheduled("https://page.vanto.test/item/n9", kelo::ScheduledBidState::Pending),
                               scheduled("https://page.vanto.test/item/x0", kelo::ScheduledBidState::Missed)});
    // A bid still to be sent brings its item in; a finished one for an item not listed does not.
    QCOMPARE(window->Model()->rowCount(), 2);
    // The ceiling is written with a thousands separator and 円, in both rows.
    QCOMPARE(Cell(*window, 0, kelo::desktop::BATTLE_COLUMN_SCHEDULED), QStringLiteral("12,000円"));
    QCOMPARE(Cell(*window, 1, kelo::desktop::BATTLE_COLUMN_SCHEDULED), QStringLiteral("12,000円"));
    // n9 came in through its bid alone, and its time left comes from the bid's end, an hour after
    // T0.
    QCOMPARE(Cell(*window, 1, BATTLE_COLUMN_TIME_LEFT), QStringLiteral("1時間"));
    // Fired, and the other cancelled: the texts follow the store, and the
    // row whose bid went out is read again at once.
    BattleRow read = window->Model()->Row(0);
    read.lastRefreshMs = T0;
    window->Model()->UpdateRow(0, read);
    window->ShowScheduledBids({scheduled("https://page.vanto.test/item/a1", kelo::ScheduledBidState::Leads)});
    QCOMPARE(Cell(*window, 0, kelo::desktop::BATTLE_COLUMN_SCHEDULED), QStringLiteral("入札済"));
    // n9 is no longer in the store, so its cell empties.
    QCOMPARE(Cell(*window, 1, kelo::desktop::BATTLE_COLUMN_SCHEDULED), QString());
    // -1 is the never-read value, which the cadence makes due at once.
    QCOMPARE(window->Model()->Row(0).lastRefreshMs, -1LL);
    window->close();
    QTRY_VERIFY(window.isNull());
}

// QTEST_MAIN makes the application and runs the slots in declaration order; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(BattleWindowTest)
#include "BattleWindowTest.moc"
