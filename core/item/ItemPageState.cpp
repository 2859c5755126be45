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

// A decimal number after leading spaces, up to the first non-digit; -1 when
// there is no digit.
int LeadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    if (at == text.size() || text[at] < '0' || text[at] > '9')
        return -1;
    int number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && number < 100000; ++at)
        number = number * 10 + (text[at] - '0');
    return number;
}

std::string ValueBetween(std::string_view page, std::string_view start, std::string_view end) {
    std::string value;
    ExtractBetweenInto(page, start, end, value, 0);
    return value;
}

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
    std::string value;
    if (ExtractBetweenInto(page, "<TR><TD>終了日時：</TD><TD>", "分</TD></TR>", value, 0) < 0)
        return -1;
    constexpr std::string_view monthUnit = "月";
    constexpr std::string_view dayUnit = "日";
    constexpr std::string_view hourUnit = "時";
    const long monthMark = FindMarker(value, monthUnit, 0);
    const long dayMark = monthMark < 0 ? -1 : FindMarker(value, dayUnit, monthMark);
    const long hourMark = dayMark < 0 ? -1 : FindMarker(value, hourUnit, dayMark);
    if (hourMark < 0)
        return -1;
    const std::string_view text(value);
    const int month = LeadingNumber(text.substr(0, static_cast<std::size_t>(monthMark)));
    const int day = LeadingNumber(text.substr(static_cast<std::size_t>(monthMark) + monthUnit.size()));
    const int hour = LeadingNumber(text.substr(static_cast<std::size_t>(dayMark) + dayUnit.size()));
    const int minute = LeadingNumber(text.substr(static_cast<std::size_t>(hourMark) + hourUnit.size()));
    if (!EndPartsInRange(month, day, hour, minute))
        return -1;
    const std::time_t end = EndTimeFromParts(month, day, hour, minute);
    if (end == INVALID_END_TIME)
        return -1;
    return static_cast<long long>(end) * 1000;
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
    if (!ParseUrl(url, server, object))
        return -1;
    ItemPageState state;
    if (!FetchItemPageState(url, state))
        return -2;
    return state.Ended() ? -1 : state.endMs;
}

} // namespace kelo
