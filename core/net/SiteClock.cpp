#include "net/SiteClock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace kelo {
namespace {

std::function<long long()> gMonotonic;
std::function<long long()> gWall;

// The site's time minus the monotonic time. A Date header has whole seconds
// and is written before the answer travels, so it only tells that the site's
// clock is at least that far; the largest such bound is kept. A millisecond
// header is taken as it stands.
bool gKnown = false;
bool gExact = false;
long long gOffsetMs = 0;
// The other side of the Date headers' window: a Date of D arriving at m says
// the site's clock then stood below D + 1 s, so the offset lies below
// D + 1000 - m. Each answer whose second ticked over at another moment
// narrows [gOffsetMs, gUpperMs).
long long gUpperMs = 0;
int gDateAnswers = 0;
bool gWallTaken = false;
long long gAuctionEndMs = -1;

// A Date bound this far below the kept one means the site's clock was set
// back, not that an answer was slow.
constexpr long long SITE_CLOCK_RESET_MS = 5000;

long long WallMs() {
    if (gWall)
        return gWall();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool HeaderNamed(std::string_view line, std::string_view lowerName, std::string_view& value) {
    if (line.size() <= lowerName.size() || line[lowerName.size()] != ':')
        return false;
    for (std::size_t i = 0; i < lowerName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != lowerName[i])
            return false;
    value = line.substr(lowerName.size() + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return true;
}

bool ParseMs(std::string_view text, long long& ms) {
    if (text.empty() || text.size() > 18)
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    ms = value;
    return true;
}

// The monotonic clock when an answer arrives, rounded up to the next whole
// millisecond. The site stamps its time rounded down, and the clock is read
// again rounded down when a bid is due; rounding the arrival the other way
// keeps the reading of the site's clock from ever running ahead of it, so
// that no bid leaves before its moment.
long long ArrivalMs() {
    if (gMonotonic)
        return gMonotonic();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    return (us + 999) / 1000;
}

} // namespace

long long MonotonicMs() {
    if (gMonotonic)
        return gMonotonic();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long SiteNowMs() {
    // The wall clock read once becomes the offset, so that even before the
    // first answer a later jump of the machine's clock moves nothing.
    if (!gKnown && !gWallTaken) {
        gOffsetMs = WallMs() - MonotonicMs();
        gWallTaken = true;
    }
    return MonotonicMs() + gOffsetMs;
}

bool SiteClockKnown() { return gKnown; }

void NoteSiteHeader(std::string_view line) {
    std::string_view value;
    long long ms = 0;
    if (HeaderNamed(line, "x-site-time-ms", value)) {
        if (ParseMs(value, ms)) {
            gOffsetMs = ms - ArrivalMs();
            gKnown = true;
            gExact = true;
        }
    } else if (HeaderNamed(line, "date", value)) {
        if (gExact || !ParseHttpDateMs(value, ms))
            return;
        const long long bound = ms - ArrivalMs();
        const long long upper = bound + 1000;
        if (!gKnown || bound < gOffsetMs - SITE_CLOCK_RESET_MS) {
            gOffsetMs = bound;
            gUpperMs = upper;
            gDateAnswers = 0;
        } else {
            gOffsetMs = std::max(gOffsetMs, bound);
            // An upper bound below the lower one comes from a slow answer
            // (the header was written long before it arrived): no narrowing.
            if (upper > gOffsetMs)
                gUpperMs = std::min(gUpperMs, upper);
            gUpperMs = std::max(gUpperMs, gOffsetMs);
        }
        ++gDateAnswers;
        gKnown = true;
    } else if (HeaderNamed(line, "x-auction-end-ms", value)) {
        if (ParseMs(value, ms))
            gAuctionEndMs = ms;
    }
}

SiteClockReading ReadSiteClock() {
    SiteClockReading reading;
    reading.known = gKnown;
    reading.exact = gExact;
    if (!gKnown)
        return reading;
    reading.dateAnswers = gDateAnswers;
    const long long now = MonotonicMs();
    if (gExact) {
        reading.aheadOfMachineMs = now + gOffsetMs - WallMs();
        return reading;
    }
    // The middle of the window, give or take half of it.
    const long long middle = gOffsetMs + (gUpperMs - gOffsetMs) / 2;
    reading.aheadOfMachineMs = now + middle - WallMs();
    reading.uncertaintyMs = (gUpperMs - gOffsetMs + 1) / 2;
    return reading;
}

long long NotedAuctionEndMs() { return gAuctionEndMs; }
void ForgetAuctionEnd() { gAuctionEndMs = -1; }

bool ParseHttpDateMs(std::string_view text, long long& ms) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": the only form a site sends today.
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::size_t comma = text.find(", ");
    if (comma == std::string_view::npos)
        return false;
    const std::string rest(text.substr(comma + 2));
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char month[4] = {};
    char zone[4] = {};
    if (std::sscanf(rest.c_str(), "%2d %3s %4d %2d:%2d:%2d %3s", &day, month, &year, &hour, &minute, &second,
                    zone) != 7 ||
        std::string_view(zone) != "GMT")
        return false;
    int monthIndex = -1;
    for (int i = 0; i < 12; ++i)
        if (std::string_view(month) == MONTHS[i])
            monthIndex = i;
    if (monthIndex < 0 || day < 1 || day > 31 || year < 1970 || hour > 23 || minute > 59 || second > 60)
        return false;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = monthIndex;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    const std::time_t seconds = timegm(&t);
    if (seconds == static_cast<std::time_t>(-1))
        return false;
    ms = static_cast<long long>(seconds) * 1000;
    return true;
}

void SetMonotonicSource(std::function<long long()> source) { gMonotonic = std::move(source); }
void SetWallClockSource(std::function<long long()> source) { gWall = std::move(source); }

void ResetSiteClock() {
    gKnown = false;
    gExact = false;
    gWallTaken = false;
    gOffsetMs = 0;
    gUpperMs = 0;
    gDateAnswers = 0;
    gAuctionEndMs = -1;
}

} // namespace kelo
