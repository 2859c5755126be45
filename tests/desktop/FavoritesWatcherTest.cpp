// The favourites' watcher against sitesim, offscreen: a check read one page a
// turn, told what ended and dropping it when the options say so, Esc stopping
// it in the middle of a page; and the edit dialog's rename, delete and hand-offs.

#include "DesktopWorld.h"

#include "app/DesktopFetchWait.h"
#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "collections/Favorites.h"
#include "collections/FavoriteValues.h"
#include "collections/FavoritesWatcher.h"
#include "collections/KeloFavoritesEditDlg.h"
#include "listing/ListingLoader.h"
#include "listing/MemberListsWatcher.h"
#include "listing/MemoryResultList.h"
#include "listing/QuietPorts.h"
#include "net/JString.h"
#include "net/SiteRequests.h"

#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;

namespace {

// Running auctions of a lot that stays open for the whole run.
std::vector<ListingRow> OpenAuctions() {
    MemoryResultList rows;
    QuietProgress progress;
    NoMessages pump;
    Blacklist none;
    LoadListingPages(ListingPorts{rows, progress, pump}, none, KeywordSearchUrl(EncodeKeyword(ToSjis(QStringLiteral("管理00番")))),
                     LISTING_SEARCH);
    return rows.Rows();
}

// Converts each stored name with FromSjis and sorts the list, so comparisons do not depend on the
// store's order.
QStringList Names(const Favorites& favorites) {
    QStringList names;
    for (const std::string& name : favorites.ListFavorites())
        names << FromSjis(name);
    names.sort();
    return names;
}

} // namespace

// Unlike the main-window test, each slot builds its own QMainWindow and watcher, and init empties
// the favourites before every slot so none sees another's saved items.
class FavoritesWatcherTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::vector<ListingRow> auctions_;

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        QVERIFY(world_->SignIn());
        auctions_ = OpenAuctions();
        // The slots index rows up to 6, and this guard requires at least eight rows.
        QVERIFY(auctions_.size() >= 8);
    }
    void cleanupTestCase() { world_.reset(); }
    // QtTest calls init before each test function, so every slot starts with no favourites.
    void init() {
        Favorites favorites;
        for (const std::string& name : favorites.ListFavorites())
            favorites.DeleteFavorite(name);
    }

    // Three favourites: one left running, one ended on the site, and one with a URL not from the
    // search. The drop-ended option is on, so the check must drop only the ended one.
    void checkTellsWhatEndedAndDropsIt() {
        Favorites favorites;
        favorites.SaveFavorite(auctions_[0].url, ToSjis(QStringLiteral("続く時計")));
        favorites.SaveFavorite(auctions_[1].url, ToSjis(QStringLiteral("終わる壺")));
        favorites.SaveFavorite("http://page.vanto.test/jp/auction/b999999999", ToSjis(QStringLiteral("消えた")));
        world_->Site().Get("control.sitesim.test", "/end?aID=" + ItemIdFromUrl(auctions_[1].url) + "&seconds=0");
        WriteIntSetting(world_->Settings(), Setting::FavoritesDropEnded, 1);

        QMainWindow window;
        FavoritesWatcher watcher(favorites, window, *window.statusBar());
        QSignalSpy outcomes(&watcher, &FavoritesWatcher::outcomesFound);
        QSignalSpy finished(&watcher, &FavoritesWatcher::checkFinished);
        QSignalSpy dropped(&watcher, &FavoritesWatcher::favoritesChanged);
        watcher.CheckAll();
        // Nothing was read yet: the check runs from the event loop.
        QVERIFY(watcher.Running());
        QVERIFY(window.statusBar()->findChild<QProgressBar*>(QStringLiteral("favoritesCheckProgress"))->isVisibleTo(&window));
        QVERIFY(finished.wait(20000));
        QVERIFY(!watcher.Running());

        // All results arrive in one outcomesFound signal; its first argument names the ended item
        // with "(終了)" and the vanished one with "(削除)", and leaves out the running one.
        QCOMPARE(outcomes.size(), 1);
        const QString told = outcomes.front().front().toString();
        QVERIFY2(told.contains(QStringLiteral("終わる壺 (終了)")) && told.contains(QStringLiteral("消えた (削除)")),
                 qPrintable(told));
        QVERIFY(!told.contains(QStringLiteral("続く時計")));
        // Told first, then gone; the page that is gone stays to be seen.
        QCOMPARE(dropped.size(), 1);
        // Only the ended favourite is gone; the vanished one stays, greyed in its note.
        QCOMPARE(Names(favorites), (QStringList{QStringLiteral("消えた"), QStringLiteral("続く時計")}));
        const NodeNote running = watcher.FavoriteNote(ToSjis(QStringLiteral("続く時計")));
        QVERIFY(!running.text.isEmpty());
        QVERIFY(!running.greyed);
        QVERIFY(watcher.FavoriteNote(ToSjis(QStringLiteral("消えた"))).greyed);
        // "3/3" in the status bar shows all three favourites were read.
        QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("3/3")));
        // Turned off again because the settings belong to the shared world and later slots would
        // otherwise check with dropping on.
        WriteIntSetting(world_->Settings(), Setting::FavoritesDropEnded, 0);
    }

    void escapeStopsTheCheckInTheMiddleOfAPage() {
        Favorites favorites;
        // Five favourites named item2 to item6 from rows 2 to 6.
        for (int i = 2; i < 7; ++i)
            favorites.SaveFavorite(auctions_[static_cast<std::size_t>(i)].url, "item" + std::to_string(i));
        // The first page hangs half-way until the user gives up on it.
        QVERIFY(world_->Site().Fault("stall", ItemIdFromUrl(auctions_[2].url)));

        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesktopFetchWait fetchWait(window, *window.statusBar());
        FavoritesWatcher watcher(favorites, window, *window.statusBar());
        QSignalSpy finished(&watcher, &FavoritesWatcher::checkFinished);
        watcher.CheckAll();
        // The key click is queued for 500 ms later because finished.wait below is what runs the
        // event loop.
        QTimer::singleShot(500, &window, [&window] { QTest::keyClick(&window, Qt::Key_Escape); });
        QVERIFY(finished.wait(10000));
        QVERIFY(!watcher.Running());
        QVERIFY2(window.statusBar()->currentMessage().contains(QStringLiteral("中止")),
                 qPrintable(window.statusBar()->currentMessage()));
        // Nothing after the stopped page was read.
        FavoriteValuesStore store;
        store.Load();
        for (int i = 3; i < 7; ++i)
            QVERIFY(store.Find(auctions_[static_cast<std::size_t>(i)].url) == nullptr);
    }

    void memberListsAreReadAtStartUpWhenTheOptionsSaySo() {
        QMainWindow window;
        MemberListsWatcher lists(*window.statusBar());
        QSignalSpy read(&lists, &MemberListsWatcher::listsRead);
        lists.OnStartUp(); // unticked: nothing read
        QTest::qWait(50);
        QCOMPARE(read.size(), 0);
        // Before any read, Count answers -1, so no read differs from a list read as empty.
        QCOMPARE(lists.Count(0), -1);
        WriteIntSetting(world_->Settings(), Setting::MyAuctionReadAtStart, 1);
        lists.OnStartUp();
        QVERIFY(read.wait(20000));
        // The demo member watches, bids on and has won items.
        for (int list : {0, 2, 3})
            QVERIFY2(lists.Count(list) > 0, qPrintable(QString::number(list)));
        WriteIntSetting(world_->Settings(), Setting::MyAuctionReadAtStart, 0);
    }

    void editDialogRenamesDeletesAndHandsItemsOn() {
        Favorites favorites;
        favorites.SaveFavorite(auctions_[0].url, ToSjis(QStringLiteral("時計")));
        favorites.SaveFavorite(auctions_[3].url, ToSjis(QStringLiteral("壺")));
        favorites.SaveFavorite(auctions_[4].url, ToSjis(QStringLiteral("椅子")));
        FavoriteValuesStore store;
        FavoriteValues values;
        values.url = auctions_[0].url;
        values.state = FavoriteState::Running;
        values.price = "1,200";
        values.bids = "4";
        // An end time far in the future, so the time-left column reads in days and ends with "日".
        values.endMs = 4'102'444'800'000LL; // 2100: days left
        values.checkedMs = 1'800'000'000'000LL;
        store.Put(values);
        // Only the values are saved here; the dialog reads them back for its columns.
        QVERIFY(store.Save({auctions_[0].url}));

        KeloFavoritesEditDlg dialog(favorites);
        QTreeWidget* list = dialog.List();
        QCOMPARE(list->topLevelItemCount(), 3);
        QTreeWidgetItem* clock = list->findItems(QStringLiteral("時計"), Qt::MatchExactly).value(0);
        QVERIFY(clock);
        QCOMPARE(clock->text(KeloFavoritesEditDlg::COLUMN_PRICE), QStringLiteral("1,200"));
        QVERIFY(clock->text(KeloFavoritesEditDlg::COLUMN_TIME_LEFT).endsWith(QStringLiteral("日")));
        QCOMPARE(clock->text(KeloFavoritesEditDlg::COLUMN_STATE), QStringLiteral("開催中"));

        // Rename: the shortcut file follows, made safe, and the values stay with the item.
        QSignalSpy changed(&dialog, &KeloFavoritesEditDlg::favoritesChanged);
        // Editing the name cell renames the favourite: one favoritesChanged, the slash turned into
        // an underscore, and the URL and price kept with the renamed item.
        clock->setText(KeloFavoritesEditDlg::COLUMN_NAME, QStringLiteral("古い/時計"));
        QCOMPARE(changed.size(), 1);
        QTRY_VERIFY(list->findItems(QStringLiteral("古い_時計"), Qt::MatchExactly).size() == 1);
        QCOMPARE(favorites.ReadFavoriteUrl(ToSjis(QStringLiteral("古い_時計"))), auctions_[0].url);
        QCOMPARE(list->findItems(QStringLiteral("古い_時計"), Qt::MatchExactly)
                     .front()
                     ->text(KeloFavoritesEditDlg::COLUMN_PRICE),
                 QStringLiteral("1,200"));

        // Several selected: to the battle window each, one schedule only for one.
        list->clearSelection();
        // The "*" wildcard matches every top-level item in column 0; all but the renamed one are
        // selected, giving two.
        for (QTreeWidgetItem* item : list->findItems(QStringLiteral("*"), Qt::MatchWildcard))
            if (item->text(0) != QStringLiteral("古い_時計"))
                item->setSelected(true);
        // With two selected, schedule and rename are off, while battle emits once per selected
        // item.
        QVERIFY(!dialog.ScheduleButton()->isEnabled());
        QVERIFY(!dialog.RenameButton()->isEnabled());
        QSignalSpy battle(&dialog, &KeloFavoritesEditDlg::battleRequested);
        dialog.BattleButton()->click();
        QCOMPARE(battle.size(), 2);

        // Deleting asks first; a no keeps them.
        int asked = 0;
        bool answer = false;
        // The confirmation receives the number of selected items and its answer decides: false
        // keeps all three, true deletes the two selected.
        dialog.SetDeleteConfirmation([&](int count) {
            asked = count;
            return answer;
        });
        dialog.DeleteButton()->click();
        QCOMPARE(asked, 2);
        QCOMPARE(favorites.ListFavorites().size(), std::size_t(3));
        answer = true;
        dialog.DeleteButton()->click();
        QCOMPARE(Names(favorites), QStringList{QStringLiteral("古い_時計")});
        QCOMPARE(list->topLevelItemCount(), 1);

        // With the single remaining item selected, schedule emits once, carrying that item's URL.
        list->topLevelItem(0)->setSelected(true);
        QSignalSpy schedule(&dialog, &KeloFavoritesEditDlg::scheduleRequested);
        dialog.ScheduleButton()->click();
        QCOMPARE(schedule.size(), 1);
        QCOMPARE(schedule.front().at(0).value<std::string>(), auctions_[0].url);
    }
};

QTEST_MAIN(FavoritesWatcherTest)
#include "FavoritesWatcherTest.moc"
