#pragma once
// The program's only way onto the network: one blocking HTTP GET on port 80,
// directly or through the proxy named in the settings, read on every call.

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// Fills page with the body of a 200 answer, carriage returns removed, and
// returns true. Any other status, a network error or a time-out returns false
// and leaves page empty: there is never a partial page.
bool FetchPage(std::string_view server, std::string_view object, std::string& page);

// The HTTP status of the latest FetchPage's answer, 0 when no answer came (a
// network error, a time-out, a cancel). Tells a page the site no longer has
// (404, 410) from a site that could not be reached.
int LastFetchStatus();

// One request of a feed.
struct PageRequest {
    std::string server;
    std::string object;
    int tag = 0;             // the feed's own name for it
    std::string page;        // as FetchPage fills it; empty unless fetched
    bool fetched = false;
    bool cancelled = false;
    long long auctionEndMs = -1; // the answer's X-Auction-End-Ms, when it named one
};

// Where FetchAsTheyCome takes its requests from and gives the answers to.
class FetchFeed {
public:
    virtual ~FetchFeed() = default;
    // The requests to send now, appended to `requests`.
    virtual void Due(std::vector<PageRequest>& requests) = 0;
    // The answer to one of them, or its failure.
    virtual void Answered(PageRequest& answer) = 0;
    // False once no request is to come any more (those on their way still
    // are answered).
    virtual bool More() const = 0;
    // Monotonic-free site time of the next request still to come, -1 when
    // none is planned: the wait ends then.
    virtual long long NextDueMs() const = 0;
};

// Sends each request when the feed says it is due, each on a connection of
// its own, so that none waits for another's answer, and hands every answer
// over as it arrives; returns once the feed has no more and every request is
// answered. Otherwise as FetchPage: the waiter pumps between slices, a cancel
// stops every request on its way (each answered as cancelled), and the
// answers share the cookie store. False when nothing could be sent (a fetch
// is in progress).
bool FetchAsTheyCome(FetchFeed& feed);

// Limits and seams of the fetch. The defaults are the product's; tests shorten
// the time-outs and send host:80 to a loopback port.
struct FetchTuning {
    long connectTimeoutSeconds = 20;
    long stallSeconds = 60;       // abort when below one byte a second for this long
    std::string connectToPort;    // tests only: "127.0.0.1:PORT" receives every host:80
    std::string cookieFile;       // empty: CookieFilePath()
};
void SetFetchTuning(const FetchTuning& tuning);
const FetchTuning& CurrentFetchTuning();

// The cookie store shared by every request of the process, by the browser
// pane and by the terminal front end: a Netscape-format file in the user's
// data folder, readable by its owner only.
std::string CookieFilePath();
// The user's data folder for Kelo ($XDG_DATA_HOME/Kelo or ~/.local/share/Kelo),
// created on demand.
std::string UserDataFolder();

} // namespace kelo
