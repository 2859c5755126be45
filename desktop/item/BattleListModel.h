#pragma once
// The rows of the battle window: auctions followed to their end, each with a
// time left that counts down on the site's clock and is read again from the
// item page on the battle cadence.

#include "item/ItemPageState.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <vector>

namespace kelo::desktop {

enum BattleColumn {
    BATTLE_COLUMN_TITLE,
    BATTLE_COLUMN_PRICE,
    BATTLE_COLUMN_BIDS,
    BATTLE_COLUMN_HIGH_BIDDER,
    BATTLE_COLUMN_TIME_LEFT,
    BATTLE_COLUMN_SCHEDULED,
    BATTLE_COLUMN_COUNT
};

// An end not known yet (its item page was not read).
inline constexpr long long BATTLE_END_UNKNOWN = -1;
// What NextRefreshMs gives for a row that needs no more reading.
inline constexpr long long BATTLE_NO_REFRESH = -1;

struct BattleRow {
    QString url;
    QString title;
    QString price;
    QString bids;
    QString highBidder;
    long long endMs = BATTLE_END_UNKNOWN; // site clock
    QString scheduledBid;        // the scheduled bid's short text, empty when none
    QString scheduledBidDetail;  // and what the tool tip says of it
    bool scheduledWaiting = false; // the scheduled bid has yet to go out
    long long lastRefreshMs = -1; // site clock; -1 before the first reading
    bool over = false;            // the item page names no end any more
    bool memberBid = false;       // the member bid on it (bidding list, a fired bid, or led it)
    bool leading = false;         // the last reading named the member the highest bidder
    bool outbid = false;          // a reading found the member overtaken; cleared when leading again
    AuctionOutcome outcome = AuctionOutcome::Running;
};

// What a reading of a row's item page has to tell the user.
enum class BattleNotice { None, Outbid, Won, Lost };

// Takes a reading of the item page into the row and tells what the user
// should hear of: overtaken while leading, or the auction won or lost (each
// once, as the row then is over and read no more).
BattleNotice ApplyReading(BattleRow& row, const ItemPageState& state);
// What the user is told of a notice about an item; empty for None.
QString BattleNoticeText(BattleNotice kind, const QString& title, const QString& price);

// When a row is next read from its item page: at once when it never was,
// 60 seconds after the last reading, or every 10 seconds once the last
// 3 minutes began and fastSwitch is on (and from the moment they begin, so the
// switch to the fast pace waits for no slow interval). A row read after its
// end is final: BATTLE_NO_REFRESH.
long long NextRefreshMs(long long nowMs, long long endMs, long long lastRefreshMs, bool fastSwitch);

// The time left as the battle list shows it: days, hours or minutes as in the
// result list, seconds in the last minute, "終了" once over, empty when the end
// is not known.
QString BattleTimeLeftText(long long nowMs, long long endMs);
// The row colour: the result list's rule applied to the text the result list
// would show for the same time left.
QColor BattleRowColour(long long nowMs, long long endMs);

class BattleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using NowFunction = std::function<long long()>;
    // now: the site's clock in milliseconds; SiteNowMs when empty.
    explicit BattleListModel(NowFunction now = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Adds a row, or when its URL is listed already, fills the listed row's
    // empty texts from it and adds nothing. Returns whether a row was added.
    bool AddRow(const BattleRow& row);
    int RowOfUrl(const QString& url) const;
    const BattleRow& Row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    // Replaces a row's contents (its URL stays), e.g. after a reading.
    void UpdateRow(int index, const BattleRow& row);
    void RemoveRow(int index);

    long long NowMs() const;
    // Redraws the time left and the colours for the clock's present time.
    void Tick();

private:
    // The time left and colour each row showed at the last tick.
    struct Shown {
        QString text;
        QVariant colour;
    };

    NowFunction now_;
    std::vector<BattleRow> rows_;
    std::vector<Shown> shown_;
};

} // namespace kelo::desktop
