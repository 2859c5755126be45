#include "item/KeloBattleWnd.h"

#include "base/DesktopText.h"
#include "base/DialogUnits.h"
#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "base/SettingsStore.h"
#include "base/SettingsTable.h"
#include "item/ScheduledBids.h"
#include "item/SiteClockLabel.h"
#include "listing/MemoryResultList.h"
#include "listing/MyAuctionLoader.h"
#include "listing/QuietPorts.h"
#include "net/SiteClock.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QSet>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace kelo::desktop {
namespace {

// A list the window loads unasked must not stop the user with a message box
// (the loader reports each failure in one); the failure is kept for the
// window's status bar instead.
class KeptMessage : public MessageBoxPort {
public:
    MessageAnswer ShowMessage(std::string_view text, MessageIcon, MessageButtons) override {
        text_ = FromSjis(text);
        return MessageAnswer::Ignore;
    }
    const QString& Text() const { return text_; }

private:
    QString text_;
};

// Puts the front end's message box port back however the load ends.
class PortSwap {
public:
    explicit PortSwap(MessageBoxPort& port) : previous_(CurrentMessageBoxPort()) { SetMessageBoxPort(port); }
    ~PortSwap() { SetMessageBoxPort(previous_); }
    PortSwap(const PortSwap&) = delete;
    PortSwap& operator=(const PortSwap&) = delete;

private:
    MessageBoxPort& previous_;
};

// How often the member's lists are read again while the window is open.
constexpr long long MEMBER_LISTS_EVERY_MS = 5 * 60 * 1000;

// Narrow enough that the time left, the column that matters here, stays in
// the window's first 240 pixels; the title takes what a wider window adds.
constexpr int COLUMN_WIDTHS[BATTLE_COLUMN_COUNT] = {66, 54, 24, 40, 50, 64};
// A long group name is cut here rather than pushing the rest away.
constexpr int SCHEDULED_COLUMN_MOST = 200;

std::vector<BattleRow> LoadFromSite(int list, QString& failure) {
    MemoryResultList rows;
    // Behind the user's back: no progress shown, and no other window served
    // while a list loads, so that the window's own timer does not run into
    // the load it started.
    QuietProgress progress;
    NoMessages pump;
    KeptMessage message;
    int loaded = 0;
    {
        PortSwap swap(message);
        loaded = LoadMyAuctionList(ListingPorts{rows, progress, pump}, list);
    }
    if (loaded == 0) {
        failure = message.Text();
        return {};
    }
    std::vector<BattleRow> battle;
    for (const ListingRow& row : rows.Rows()) {
        BattleRow item;
        item.url = FromSjis(row.url);
        item.title = FromSjis(row.title);
        item.price = FromSjis(row.price);
        // My-auction lists give the highest bidder where the result list has the bid count.
        item.highBidder = FromSjis(row.bids);
        item.memberBid = list == MY_AUCTION_BIDDING;
        battle.push_back(std::move(item));
    }
    return battle;
}

} // namespace

BattleSources BattleSources::Site() {
    BattleSources sources;
    sources.loadMyAuctionList = &LoadFromSite;
    sources.fetchState = [](const QString& url, ItemPageState& state) {
        return FetchItemPageState(ToSjis(url), state);
    };
    sources.nowMs = &SiteNowMs;
    sources.fastRefresh = [] { return ReadIntSetting(Profile(), Setting::BattleFastRefresh) != 0; };
    sources.outbidNotice = [] { return ReadIntSetting(Profile(), Setting::OutbidNotice) != 0; };
    sources.siteClock = &ReadSiteClock;
    return sources;
}

KeloBattleWnd::KeloBattleWnd(BattleSources sources) : QMainWindow(nullptr), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("battleWindow"));
    setWindowTitle(QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DialogFont());

    model_ = new BattleListModel(sources_.nowMs, this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("battleList"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setMinimumSectionSize(20);
    for (int column = 0; column < BATTLE_COLUMN_COUNT; ++column)
        list_->header()->resizeSection(column, COLUMN_WIDTHS[column]);
    list_->header()->setStretchLastSection(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QTreeView::customContextMenuRequested, this, &KeloBattleWnd::ShowRowMenu);
    setCentralWidget(list_);
    siteClock_ = new SiteClockLabel(this);
    statusBar()->addPermanentWidget(siteClock_);

    connect(list_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        const BattleRow& row = model_->Row(index.row());
        emit itemActivated(row.url, row.title);
    });

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &KeloBattleWnd::Tick);
    timer_->start();
}

KeloBattleWnd* KeloBattleWnd::Open(BattleSources sources) {
    auto* window = new KeloBattleWnd(std::move(sources));
    window->resize(240, 400);
    window->move(0, 0);
    window->show();
    // After the first paint, so that the window shows before the pages are read.
    QTimer::singleShot(0, window, &KeloBattleWnd::LoadMemberLists);
    return window;
}

void KeloBattleWnd::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitTitleColumn();
}

void KeloBattleWnd::FitTitleColumn() {
    int others = 0;
    for (int column = BATTLE_COLUMN_TITLE + 1; column < BATTLE_COLUMN_COUNT; ++column)
        others += list_->header()->sectionSize(column);
    list_->header()->resizeSection(BATTLE_COLUMN_TITLE,
                                   std::max(COLUMN_WIDTHS[BATTLE_COLUMN_TITLE], list_->viewport()->width() - others));
}

void KeloBattleWnd::AddItem(const QString& url, const QString& title) {
    removed_.remove(url);
    BattleRow row;
    row.url = url;
    row.title = title;
    model_->AddRow(row);
}

void KeloBattleWnd::LoadMemberLists() {
    if (!sources_.loadMyAuctionList)
        return;
    // Another exchange with the site runs (often another battle window's
    // load, whose pump brought this one): come back rather than be refused.
    if (NetworkOperation::Busy()) {
        QTimer::singleShot(1000, this, &KeloBattleWnd::LoadMemberLists);
        return;
    }
    // The user may close the window while a list is on its way: the pump
    // then deletes it under the load.
    const QPointer<KeloBattleWnd> alive(this);
    const auto load = sources_.loadMyAuctionList;
    for (int list : {MY_AUCTION_WATCH_RUNNING, MY_AUCTION_BIDDING}) {
        QString failure;
        const std::vector<BattleRow> rows = load(list, failure);
        if (!alive)
            return;
        for (const BattleRow& row : rows)
            if (!removed_.contains(row.url))
                model_->AddRow(row);
        if (!failure.isEmpty())
            statusBar()->showMessage(failure);
    }
    listsLoadedMs_ = model_->NowMs();
}

void KeloBattleWnd::Tick() {
    model_->Tick();
    if (sources_.siteClock)
        siteClock_->Show(sources_.siteClock());
    // Items the member watched or bid on elsewhere meanwhile join the list;
    // in a tick of their own, so that no tick waits on more than the lists.
    const bool listsDue = sources_.loadMyAuctionList && listsLoadedMs_ >= 0 &&
                          model_->NowMs() - listsLoadedMs_ >= MEMBER_LISTS_EVERY_MS;
    if (listsDue && !NetworkOperation::Busy()) {
        LoadMemberLists();
        return;
    }
    RefreshOneDueRow();
}

void KeloBattleWnd::RefreshOneDueRow() {
    // The desktop pumps events while a page is on its way, so this tick may
    // come in the middle of a listing, a bid or this window's own reading: it
    // then waits for a later tick rather than start a second exchange with
    // the site (or tell the user the site is busy every second).
    if (!sources_.fetchState || NetworkOperation::Busy())
        return;
    const long long now = model_->NowMs();
    const bool fast = sources_.fastRefresh && sources_.fastRefresh();
    for (int index = 0; index < model_->rowCount(); ++index) {
        BattleRow row = model_->Row(index);
        if (row.over)
            continue;
        const long long due = NextRefreshMs(now, row.endMs, row.lastRefreshMs, fast);
        if (due == BATTLE_NO_REFRESH || due > now)
            continue;
        ItemPageState state;
        bool read = false;
        {
            NetworkOperation operation;
            if (!operation.Started())
                return;
            QPointer<KeloBattleWnd> alive(this);
            read = sources_.fetchState(row.url, state);
            if (!alive)
                return;
        }
        // The rows may have changed while the page was read.
        index = model_->RowOfUrl(row.url);
        if (index < 0)
            return;
        row = model_->Row(index);
        BattleNotice kind = BattleNotice::None;
        if (read && (state.endMs >= 0 || state.Ended()))
            kind = ApplyReading(row, state);
        else if (read)
            row.over = true; // a page without an end is no running auction
        // A failed reading waits for the next turn like a good one, so that
        // one unreachable page does not take every tick.
        row.lastRefreshMs = model_->NowMs();
        model_->UpdateRow(index, row);
        Tell(row, kind);
        return;
    }
}

void KeloBattleWnd::Tell(const BattleRow& row, BattleNotice kind) {
    if (kind == BattleNotice::None)
        return;
    if (kind == BattleNotice::Outbid && sources_.outbidNotice && !sources_.outbidNotice())
        return;
    const QString text = BattleNoticeText(kind, row.title, row.price);
    statusBar()->showMessage(text);
    emit notice(row.url, kind, text);
}

void KeloBattleWnd::ShowScheduledBids(const std::vector<ScheduledBid>& bids) {
    QSet<QString> waitedBefore;
    for (int index = 0; index < model_->rowCount(); ++index) {
        BattleRow row = model_->Row(index);
        if (row.scheduledBid.isEmpty())
            continue;
        if (row.scheduledWaiting)
            waitedBefore.insert(row.url);
        row.scheduledBid.clear();
        row.scheduledBidDetail.clear();
        row.scheduledWaiting = false;
        model_->UpdateRow(index, row);
    }
    for (const ScheduledBid& bid : bids) {
        const QString url = FromSjis(bid.url);
        int index = model_->RowOfUrl(url);
        const bool waiting = bid.state == ScheduledBidState::Pending || bid.state == ScheduledBidState::InFlight;
        if (index < 0 && !waiting)
            continue;
        if (index < 0) {
            BattleRow added;
            added.url = url;
            added.title = FromSjis(bid.title);
            added.endMs = bid.endMs;
            model_->AddRow(added);
            index = model_->RowOfUrl(url);
        }
        BattleRow row = model_->Row(index);
        const QString amount = QLocale(QLocale::Japanese).toString(bid.maxAmount);
        switch (bid.state) {
        case ScheduledBidState::Pending:
            row.scheduledBid = QStringLiteral("%1円").arg(amount);
            row.scheduledBidDetail = QStringLiteral("予約入札: %1円まで、終了%2秒前").arg(amount).arg(bid.leadSeconds);
            break;
        case ScheduledBidState::InFlight: row.scheduledBid = QStringLiteral("入札中"); break;
        case ScheduledBidState::Leads:
            row.scheduledBid = QStringLiteral("入札済");
            row.memberBid = true;
            break;
        case ScheduledBidState::Outbid:
            row.scheduledBid = QStringLiteral("上限超え");
            row.memberBid = true;
            break;
        case ScheduledBidState::Failed: row.scheduledBid = QStringLiteral("失敗"); break;
        case ScheduledBidState::Missed: row.scheduledBid = QStringLiteral("時刻切れ"); break;
        case ScheduledBidState::Won:
            row.scheduledBid = QStringLiteral("落札");
            row.memberBid = true;
            break;
        case ScheduledBidState::Lost:
            row.scheduledBid = QStringLiteral("落札できず");
            row.memberBid = true;
            break;
        case ScheduledBidState::Skipped: row.scheduledBid = QStringLiteral("見送り"); break;
        }
        if (row.scheduledBidDetail.isEmpty())
            row.scheduledBidDetail = QStringLiteral("予約入札 (%1円まで): %2").arg(amount, FromSjis(bid.outcome));
        // The group leads the column, so that a group's rows read together.
        if (!bid.group.empty()) {
            row.scheduledBid = QStringLiteral("[%1] %2").arg(FromSjis(bid.group), row.scheduledBid);
            row.scheduledBidDetail += QStringLiteral(" (ｸﾞﾙｰﾌﾟ「%1」: どれか1つを落札)").arg(FromSjis(bid.group));
        }
        row.scheduledWaiting = waiting;
        // The bid has just gone out: the row shows what it did at the next tick.
        if (!waiting && waitedBefore.contains(url) && !row.over)
            row.lastRefreshMs = -1;
        model_->UpdateRow(index, row);
    }
    // The scheduled bid column grows to its widest entry, a group's name
    // before the amount, so that a window made wider shows it whole; the
    // title keeps the rest.
    list_->resizeColumnToContents(BATTLE_COLUMN_SCHEDULED);
    list_->header()->resizeSection(BATTLE_COLUMN_SCHEDULED,
                                   std::clamp(list_->header()->sectionSize(BATTLE_COLUMN_SCHEDULED),
                                              COLUMN_WIDTHS[BATTLE_COLUMN_SCHEDULED], SCHEDULED_COLUMN_MOST));
    FitTitleColumn();
}

void KeloBattleWnd::ShowRowMenu(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid())
        return;
    const BattleRow row = model_->Row(index.row());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("battleRowMenu"));
    QAction* show = menu.addAction(QStringLiteral("表示"));
    QAction* schedule = menu.addAction(QStringLiteral("予約入札..."));
    schedule->setEnabled(!row.over);
    menu.addSeparator();
    QAction* remove = menu.addAction(QStringLiteral("一覧から削除"));
    QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(position));
    // The row may have gone while the menu was open.
    const int current = model_->RowOfUrl(row.url);
    if (!chosen || current < 0)
        return;
    if (chosen == show)
        emit itemActivated(row.url, row.title);
    else if (chosen == schedule)
        emit scheduleRequested(row.url, row.title);
    else if (chosen == remove) {
        // Not brought back by the next reading of the member's lists.
        removed_.insert(row.url);
        model_->RemoveRow(current);
    }
}

} // namespace kelo::desktop
