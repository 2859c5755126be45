#pragma once
// The site's clock as this process knows it. Every answer carries the site's
// time (a Date header, and from some sites X-Site-Time-Ms to the millisecond);
// the fetch notes it against the monotonic clock, so the site's time now is
// the monotonic time plus that offset. A jump of the machine's wall clock
// therefore moves nothing that is counted from the site's clock.

#include <functional>
#include <string_view>

namespace kelo {

// Milliseconds since the epoch on the site's clock. Before any answer was
// seen, the machine's own clock stands in for it.
long long SiteNowMs();
// True once an answer gave the site's time.
bool SiteClockKnown();
// Milliseconds of the monotonic clock (arbitrary origin, never jumps).
long long MonotonicMs();

// How the site's clock stands against the machine's, for the user's eyes.
struct SiteClockReading {
    bool known = false;          // an answer gave the site's time
    bool exact = false;          // to the millisecond (X-Site-Time-Ms)
    long long aheadOfMachineMs = 0; // the site's clock minus the machine's
    // Give or take: a Date header has whole seconds, so one answer leaves a
    // second open; answers whose second ticked over at other moments narrow
    // it. 0 when exact (only the answer's travel remains, a few ms).
    long long uncertaintyMs = 0;
    int dateAnswers = 0; // the Date headers that narrowed it
};
SiteClockReading ReadSiteClock();

// Called by the fetch for each header line of an answer.
void NoteSiteHeader(std::string_view line);
// The X-Auction-End-Ms of the latest answer that carried one, -1 when none
// did since the last ForgetAuctionEnd.
long long NotedAuctionEndMs();
void ForgetAuctionEnd();

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") as milliseconds since the
// epoch; false when the text is no such date.
bool ParseHttpDateMs(std::string_view text, long long& ms);

// Test seams: the monotonic and wall clocks the site clock reads (nullptr:
// the real ones), and a clean start with no answer seen.
void SetMonotonicSource(std::function<long long()> source);
void SetWallClockSource(std::function<long long()> source);
void ResetSiteClock();

} // namespace kelo
