/*
 * Reads an item page's state from fixed markup. ReadItemPageState cuts each field between literal
 * markers, then adds OutcomeOf and ItemPageEndMs. FetchItemPageState fetches and converts the page
 * first and lets an end noted by the fetch override the parsed one. FetchItemEndMs reduces all of
 * that to one number.
 */
#include "item/ItemPageState.h"

#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"
#include "net/TimeLeft.h"

namespace kelo {
namespace {

constexpr std::string_view ENDED_MARK = "このオークションは終了しました。";
constexpr std::string_view WON_MARK = "あなたが落札しました。";
constexpr std::string_view LOST_MARK = "あなたは落札できませんでした。";

// The won and lost marks count only at or after ENDED_MARK. Without ENDED_MARK the page is Running
// whatever else it holds, and an ended page with neither mark is Ended.
AuctionOutcome OutcomeOf(std::string_view page) {
    const long ended = FindMarker(page, ENDED_MARK, 0);
    if (ended < 0)
        return AuctionOutcome::Running;
    if (FindMarker(page, WON_MARK, ended) >= 0)
        return AuctionOutcome::Won;
    if (FindMarker(page, LOST_MARK, ended) >= 0)
        return AuctionOutcome::Lost;
    return AuctionOutcome::Ended;
}

} // namespace

long long ItemPageEndMs(std::string_view page) {
    const auto parts = ReadPageEndParts(ValueBetween(page, "<TR><TD>終了日時：</TD><TD>", "分</TD></TR>"));
    if (!parts)
        return -1;
    // EndTimeFromParts gives seconds, so an end of 1,700,000,000 s becomes 1,700,000,000,000 ms
    // below.
    const std::time_t end = EndTimeFromParts(parts->month, parts->day, parts->hour, parts->minute);
    return end == INVALID_END_TIME ? -1 : static_cast<long long>(end) * 1000;
}

ItemPageState ReadItemPageState(std::string_view page) {
    ItemPageState state;
    state.price = ValueBetween(page, "<TR><TD>現在の価格：</TD><TD><b>", " 円</b></TD></TR>");
    state.bids = ValueBetween(page, "<TR><TD>入札件数：</TD><TD>", " （");
    state.highBidder = ValueBetween(page, "<TR><TD>最高額入札者：</TD><TD>", "</TD></TR>");
    state.member = ValueBetween(page, "ようこそ、<b>", "</b>さん");
    state.outcome = OutcomeOf(page);
    // An ended page still names the minute its auction ended.
    state.endMs = ItemPageEndMs(page);
    return state;
}

bool FetchItemPageState(std::string_view url, ItemPageState& state) {
    std::string server;
    std::string object;
    std::string page;
    if (!ParseUrl(url, server, object))
        return false;
    // Cleared before the fetch so that an end noted by an earlier fetch cannot override this
    // page's end below.
    ForgetAuctionEnd();
    if (!FetchPage(server, object, page))
        return false;
    ConvertEucToSjis(page);
    state = ReadItemPageState(page);
    if (NotedAuctionEndMs() >= 0)
        state.endMs = NotedAuctionEndMs();
    return true;
}

long long FetchItemEndMs(std::string_view url) {
    std::string server;
    std::string object;
    // Checked here so that a malformed URL gives -1, not the -2 of a failed fetch.
    if (!ParseUrl(url, server, object))
        return -1;
    ItemPageState state;
    if (!FetchItemPageState(url, state))
        return -2;
    return state.Ended() ? -1 : state.endMs;
}

} // namespace kelo
