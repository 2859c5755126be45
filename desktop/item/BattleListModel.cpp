/*
 * Holds the battle window's rows and the rules around them: when a row's item page is read next,
 * how a reading changes the row and which notice it yields, and how the time left is worded and
 * coloured. data reads the clock through now_ on every call, so the time left moves while no row
 * changes. Tick compares each row's time-left text and colour with what shown_ recorded at the
 * last tick and emits dataChanged only for what differs. Rows are unique by non-empty URL.
 */
#include "item/BattleListModel.h"

#include "base/DesktopText.h"
#include "listing/ColumnHeading.h"
#include "listing/ListCtrlSort.h"
#include "base/TimeLeftColours.h"
#include "net/SiteClock.h"

#include <QFont>
#include <QStringList>

#include <algorithm>

namespace kelo::desktop {
namespace {

constexpr long long SECOND_MS = 1000;
constexpr long long MINUTE_MS = 60 * SECOND_MS;
constexpr long long SLOW_REFRESH_MS = MINUTE_MS;
constexpr long long FAST_REFRESH_MS = 10 * SECOND_MS;
constexpr long long FAST_SPAN_MS = 3 * MINUTE_MS;
constexpr long long MINUTES_PER_DAY = 24 * 60;

// The result list's form of a time left (core/net/TimeLeft.cpp): whole days,
// hours or minutes, truncated.
QString ListFormOfTimeLeft(long long leftMs) {
    // Truncation: 150 minutes gives 2時間, and 59 minutes 59 seconds gives 59分.
    const long long minutes = leftMs / MINUTE_MS;
    if (minutes >= MINUTES_PER_DAY)
        return QStringLiteral("%1日").arg(minutes / MINUTES_PER_DAY);
    if (minutes < 60)
        return QStringLiteral("%1分").arg(minutes);
    return QStringLiteral("%1時間").arg(minutes / 60);
}

QString RowToolTip(const BattleRow& row) {
    QStringList lines{row.title, row.url};
    if (row.outcome == AuctionOutcome::Won)
        lines << QStringLiteral("あなたが落札しました。");
    else if (row.outcome == AuctionOutcome::Lost)
        lines << QStringLiteral("あなたは落札できませんでした。");
    else if (row.outbid)
        lines << QStringLiteral("高値を更新されました。");
    else if (row.leading)
        lines << QStringLiteral("あなたが最高額入札者です。");
    if (!row.scheduledBidDetail.isEmpty())
        lines << row.scheduledBidDetail;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

long long NextRefreshMs(long long nowMs, long long endMs, long long lastRefreshMs, bool fastSwitch) {
    // A row that was never read is due at once, whatever its end.
    if (lastRefreshMs < 0)
        return nowMs;
    const bool endKnown = endMs != BATTLE_END_UNKNOWN;
    if (endKnown && lastRefreshMs >= endMs)
        return BATTLE_NO_REFRESH;
    // Example with fastSwitch and the end at 600 s: a reading at 330 s gives min(390, 420) = 390;
    // one at 390 gives 420, the start of the fast span, not 450; one at 420 gives 430. Without a
    // known end, or without fastSwitch, the pace stays 60 s.
    long long next = lastRefreshMs + SLOW_REFRESH_MS;
    if (fastSwitch && endKnown) {
        const long long fastFrom = endMs - FAST_SPAN_MS;
        next = lastRefreshMs >= fastFrom ? lastRefreshMs + FAST_REFRESH_MS : std::min(next, fastFrom);
    }
    return next;
}

BattleNotice ApplyReading(BattleRow& row, const ItemPageState& state) {
    // Empty texts in the reading leave the row's earlier values, and a negative end keeps the
    // known end.
    if (!state.price.empty())
        row.price = FromSjis(state.price);
    if (!state.bids.empty())
        row.bids = FromSjis(state.bids);
    if (!state.highBidder.empty())
        row.highBidder = FromSjis(state.highBidder);
    if (state.endMs >= 0)
        row.endMs = state.endMs;
    // An ended reading fixes the outcome and clears leading. A loss also sets memberBid, so the
    // row shows the pink of a lost bid. Any other ended outcome yields no notice.
    if (state.Ended()) {
        row.over = true;
        row.outcome = state.outcome;
        row.leading = false;
        if (state.outcome == AuctionOutcome::Won)
            return BattleNotice::Won;
        if (state.outcome == AuctionOutcome::Lost) {
            row.memberBid = true;
            return BattleNotice::Lost;
        }
        return BattleNotice::None;
    }
    const bool wasLeading = row.leading;
    row.leading = state.MemberLeads();
    if (row.leading) {
        row.memberBid = true;
        row.outbid = false;
        return BattleNotice::None;
    }
    // Outbid is set once per loss of the lead, and only with a named high bidder. The notice goes
    // out only when the previous reading had the member leading. A member found behind without
    // having led just gets the pink row.
    if (row.memberBid && !row.outbid && !state.highBidder.empty()) {
        row.outbid = true;
        if (wasLeading)
            return BattleNotice::Outbid;
    }
    return BattleNotice::None;
}

QString BattleNoticeText(BattleNotice kind, const QString& title, const QString& price) {
    switch (kind) {
    case BattleNotice::None: return {};
    case BattleNotice::Outbid: return QStringLiteral("高値を更新されました「%1」 現在 %2円").arg(title, price);
    case BattleNotice::Won: return QStringLiteral("落札しました「%1」 %2円").arg(title, price);
    case BattleNotice::Lost: return QStringLiteral("落札できませんでした「%1」").arg(title);
    }
    return {};
}

QString BattleTimeLeftText(long long nowMs, long long endMs) {
    if (endMs == BATTLE_END_UNKNOWN)
        return {};
    const long long leftMs = endMs - nowMs;
    if (leftMs <= 0)
        return QStringLiteral("終了");
    // Never "0秒" while the auction still runs: it would read as over.
    if (leftMs < MINUTE_MS)
        return QStringLiteral("%1秒").arg(std::max(leftMs / SECOND_MS, 1LL));
    return ListFormOfTimeLeft(leftMs);
}

QColor BattleRowColour(long long nowMs, long long endMs) {
    // The last minute is shown in seconds, which the result list never shows;
    // its colour is that of the "0分" the result list would show.
    QString listForm;
    // Under a minute the list form is 0分, so the seconds shown in the last minute take the result
    // list's colour for its last minute. An unknown end passes an empty text, and data drops a
    // colour that is not valid.
    if (endMs == BATTLE_END_UNKNOWN)
        listForm.clear();
    else if (endMs - nowMs <= 0)
        listForm = QStringLiteral("終了");
    else
        listForm = ListFormOfTimeLeft(endMs - nowMs);
    return TimeLeftQColor(RowColourForTimeLeft(ToSjis(listForm)));
}

BattleListModel::BattleListModel(NowFunction now, QObject* parent)
    : QAbstractTableModel(parent), now_(now ? std::move(now) : NowFunction(&SiteNowMs)) {}

int BattleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BattleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : BATTLE_COLUMN_COUNT;
}

QVariant BattleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BattleRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case BATTLE_COLUMN_TITLE: return row.title;
        case BATTLE_COLUMN_PRICE: return row.price;
        case BATTLE_COLUMN_BIDS: return row.bids;
        case BATTLE_COLUMN_HIGH_BIDDER: return row.highBidder;
        case BATTLE_COLUMN_TIME_LEFT:
            // A won row reads 落札 and any other ended row reads 終了, whatever its end time. Only
            // running rows count down from now_.
            if (row.outcome == AuctionOutcome::Won)
                return QStringLiteral("落札");
            return row.over ? QStringLiteral("終了") : BattleTimeLeftText(NowMs(), row.endMs);
        case BATTLE_COLUMN_SCHEDULED: return row.scheduledBid;
        }
        return {};
    case Qt::ForegroundRole: {
        // Running rows recompute their colour from the clock on every call, and Tick compares that
        // value.
        const QColor colour = row.over ? TimeLeftQColor(TimeLeftColour::Black) : BattleRowColour(NowMs(), row.endMs);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::BackgroundRole:
        // The member's standing at a glance: overtaken or lost in pink, won in green.
        if (row.outcome == AuctionOutcome::Won)
            return QColor(214, 245, 214);
        // The green of a win takes precedence. An outbid row and a lost row share the pink.
        if (row.outbid || row.outcome == AuctionOutcome::Lost)
            return QColor(255, 221, 221);
        return {};
    case Qt::FontRole:
        if (row.leading && index.column() == BATTLE_COLUMN_HIGH_BIDDER) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        return RowToolTip(row);
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case BATTLE_COLUMN_PRICE:
        case BATTLE_COLUMN_BIDS:
        case BATTLE_COLUMN_TIME_LEFT: return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

QVariant BattleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case BATTLE_COLUMN_TITLE: return QStringLiteral("商品名");
    case BATTLE_COLUMN_PRICE: return QStringLiteral("現在価格");
    case BATTLE_COLUMN_BIDS: return QStringLiteral("入札");
    case BATTLE_COLUMN_HIGH_BIDDER: return FromSjis(HighestBidderHeading().text);
    case BATTLE_COLUMN_TIME_LEFT: return QStringLiteral("残り時間");
    case BATTLE_COLUMN_SCHEDULED: return QStringLiteral("予約入札");
    }
    return {};
}

int BattleListModel::RowOfUrl(const QString& url) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].url == url)
            return static_cast<int>(i);
    return -1;
}

bool BattleListModel::AddRow(const BattleRow& row) {
    // A row without a URL is refused: the URL is what merging, RowOfUrl and UpdateRow go by.
    if (row.url.isEmpty())
        return false;
    if (const int listed = RowOfUrl(row.url); listed >= 0) {
        // The same item from two lists (watched and bid on): one row, with
        // what either list knew.
        BattleRow merged = rows_[static_cast<std::size_t>(listed)];
        // Only empty texts and an unknown end are filled in. The listed row's reading state
        // (lastRefreshMs, leading, outbid, outcome) stays, and memberBid becomes true if either
        // row has it. Example: a watched row without a scheduled bid gains the bidding-list row's
        // scheduledBid and memberBid.
        for (auto field : {&BattleRow::title, &BattleRow::price, &BattleRow::bids, &BattleRow::highBidder,
                           &BattleRow::scheduledBid, &BattleRow::scheduledBidDetail})
            if ((merged.*field).isEmpty())
                merged.*field = row.*field;
        if (merged.endMs == BATTLE_END_UNKNOWN)
            merged.endMs = row.endMs;
        merged.memberBid = merged.memberBid || row.memberBid;
        UpdateRow(listed, merged);
        return false;
    }
    const int position = rowCount();
    // The row is appended without growing shown_; Tick resizes it.
    beginInsertRows({}, position, position);
    rows_.push_back(row);
    endInsertRows();
    return true;
}

void BattleListModel::UpdateRow(int index, const BattleRow& row) {
    if (index < 0 || index >= rowCount())
        return;
    BattleRow& listed = rows_[static_cast<std::size_t>(index)];
    // The listed URL is kept over the one passed in, so RowOfUrl still finds the row under it.
    const QString url = listed.url;
    listed = row;
    listed.url = url;
    emit dataChanged(this->index(index, 0), this->index(index, BATTLE_COLUMN_COUNT - 1));
}

void BattleListModel::RemoveRow(int index) {
    if (index < 0 || index >= rowCount())
        return;
    beginRemoveRows({}, index, index);
    rows_.erase(rows_.begin() + index);
    // shown_ can be shorter than rows_ until the first Tick after an add, hence the bound. Erasing
    // keeps later entries in line with their rows.
    if (static_cast<std::size_t>(index) < shown_.size())
        shown_.erase(shown_.begin() + index);
    endRemoveRows();
}

long long BattleListModel::NowMs() const {
    return now_();
}

void BattleListModel::Tick() {
    // Only what the second changed is redrawn: most rows keep their text for
    // minutes or days, and a full redraw of every row each second cost the
    // window more than reading the pages.
    shown_.resize(rows_.size());
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex left = index(row, BATTLE_COLUMN_TIME_LEFT);
        const QString text = data(left).toString();
        const QVariant colour = data(left, Qt::ForegroundRole);
        Shown& shown = shown_[static_cast<std::size_t>(row)];
        // A colour change repaints the whole row, since ForegroundRole is the same for every
        // column. A change of text alone repaints just the time-left cell.
        if (shown.colour != colour)
            emit dataChanged(index(row, 0), index(row, BATTLE_COLUMN_COUNT - 1), {Qt::ForegroundRole, Qt::DisplayRole});
        else if (shown.text != text)
            emit dataChanged(left, left, {Qt::DisplayRole});
        shown = {text, colour};
    }
}

} // namespace kelo::desktop
