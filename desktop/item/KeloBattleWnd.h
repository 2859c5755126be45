#pragma once
// The battle window: a separate top-level window for following auctions in
// their last minutes beside the main window. It lists the member's running
// watch list and bidding list and whatever the user adds, counts each row's
// time left down every second and reads one due row's item page per second,
// so that no tick waits on more than one page. A reading brings the price,
// the bids and the highest bidder, marks a row whose member was overtaken,
// and after the end tells won or lost.

#include "item/BattleListModel.h"
#include "item/ScheduledBids.h"
#include "net/SiteClock.h"

#include <QMainWindow>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class QTimer;
class QTreeView;

namespace kelo::desktop {

class SiteClockLabel;

// Where the window's rows come from; the site's by default, fakes in tests.
struct BattleSources {
    // The rows of a my-auction list (title, price, highest bidder, URL), in
    // the page's order; on a failure none, and failure says why.
    std::function<std::vector<BattleRow>(int list, QString& failure)> loadMyAuctionList;
    // Reads the item page; false when it could not be read.
    std::function<bool(const QString& url, ItemPageState& state)> fetchState;
    std::function<long long()> nowMs;
    // Whether the last 3 minutes are read every 10 seconds.
    std::function<bool()> fastRefresh;
    // Whether the member is told when overtaken.
    std::function<bool()> outbidNotice;
    // The site's clock against the machine's, for the status bar.
    std::function<SiteClockReading()> siteClock;

    static BattleSources Site();
};

class KeloBattleWnd : public QMainWindow {
    Q_OBJECT
public:
    // A new window at the top-left corner of the screen, 240 by 400, shown;
    // it loads the member's lists once shown. It deletes itself when closed;
    // earlier windows stay open.
    static KeloBattleWnd* Open(BattleSources sources = BattleSources::Site());

    QTreeView* List() const { return list_; }
    SiteClockLabel* SiteClock() const { return siteClock_; }
    BattleListModel* Model() const { return model_; }

    // Adds an item from the result list, tree or button bar; an item listed
    // already stays one row. One the user took off the list comes back only so.
    void AddItem(const QString& url, const QString& title);
    // The member's running watch list and bidding list, merged by URL; a
    // failure is told in the status bar. While another exchange with the site
    // runs, a second later. Read again every 5 minutes while the window is open.
    void LoadMemberLists();
    // Shows each item's scheduled bid; an item with a bid still to be sent
    // gets a row of its own when it has none.
    void ShowScheduledBids(const std::vector<ScheduledBid>& bids);
    // One second of the countdown: the time left redrawn, and the first due
    // row read from its item page.
    void Tick();

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void itemActivated(const QString& url, const QString& title);
    // The row menu's "予約入札...": the main window opens the dialog.
    void scheduleRequested(const QString& url, const QString& title);
    // Something the member should hear of even with the window hidden: an
    // outbid (when the options want it), a win or a loss.
    void notice(const QString& url, BattleNotice kind, const QString& text);

private:
    // The title takes whatever the other columns leave of the list's width.
    void FitTitleColumn();
    explicit KeloBattleWnd(BattleSources sources);
    void RefreshOneDueRow();
    void Tell(const BattleRow& row, BattleNotice kind);
    void ShowRowMenu(const QPoint& position);

    BattleSources sources_;
    BattleListModel* model_;
    QTreeView* list_;
    QTimer* timer_;
    SiteClockLabel* siteClock_;
    long long listsLoadedMs_ = -1; // site clock; -1 before the first load
    QSet<QString> removed_;        // rows the user took off, until added again
};

} // namespace kelo::desktop
