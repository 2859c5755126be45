#include "listing/SeenListings.h"

#include "net/AtomicFile.h"
#include "net/TabFields.h"
#include "net/TimeLeft.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace kelo {
namespace {

constexpr std::string_view FILE_HEADING =
    "# Kelo saved search, listings seen: state, last seen (ms, site clock), end (ms), flags, URL, title, price, "
    "bids, time left; tab-separated";

// A big category gives some thousands of rows; a file far larger was not written by us.
constexpr long MAX_FILE_BYTES = 64L << 20;
constexpr long long MINUTE_MS = 60'000;
constexpr int FIELD_COUNT = 9;

struct StateName {
    SeenState state;
    const char* name;
};
constexpr StateName STATE_NAMES[] = {
    {SeenState::New, "new"}, {SeenState::Listed, "listed"}, {SeenState::Gone, "gone"}};

const char* NameOf(SeenState state) {
    for (const StateName& entry : STATE_NAMES)
        if (entry.state == state)
            return entry.name;
    return STATE_NAMES[1].name;
}

bool ParseLine(std::string_view line, SeenListing& seen) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != FIELD_COUNT)
        return false;
    bool named = false;
    for (const StateName& entry : STATE_NAMES)
        if (fields[0] == entry.name) {
            seen.state = entry.state;
            named = true;
        }
    long long flags = 0;
    if (!named || !ParseWhole(fields[1], seen.lastSeenMs) || !ParseWhole(fields[2], seen.endMs) ||
        !ParseWhole(fields[3], flags) || flags > 0xFFFF || fields[4].empty())
        return false;
    seen.row.flags = static_cast<unsigned>(flags);
    seen.row.url = fields[4];
    seen.row.title = fields[5];
    seen.row.price = fields[6];
    seen.row.bids = fields[7];
    seen.row.timeLeft = fields[8];
    return true;
}

std::string FormatLine(const SeenListing& seen) {
    const ListingRow& row = seen.row;
    return std::string(NameOf(seen.state)) + '\t' + std::to_string(seen.lastSeenMs) + '\t' +
           std::to_string(seen.endMs) + '\t' + std::to_string(row.flags) + '\t' + OneField(row.url) + '\t' +
           OneField(row.title) + '\t' + OneField(row.price) + '\t' + OneField(row.bids) + '\t' +
           OneField(row.timeLeft) + '\n';
}

// The end as the row's time left gives it; a row without one counts as
// ending when it was seen, so that it is not kept beyond the week either.
long long EndFrom(const ListingRow& row, long long seenMs) {
    if (row.timeLeft.empty() || row.timeLeft == "-")
        return seenMs;
    return seenMs + static_cast<long long>(std::max(0, TimeLeftSortKey(row.timeLeft))) * MINUTE_MS;
}

} // namespace

SeenListings::SeenListings(std::string path) : path_(std::move(path)) {}

bool SeenListings::Load() {
    listings_.clear();
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file)
        return errno == ENOENT;
    std::string content;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && content.size() < MAX_FILE_BYTES)
        content.append(buffer, got);
    const bool ok = !std::ferror(file) && content.size() < MAX_FILE_BYTES;
    std::fclose(file);
    if (!ok)
        return false;
    std::unordered_set<std::string> urls;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        SeenListing seen;
        if (line.empty() || line.front() == '#' || !ParseLine(line, seen) || !urls.insert(seen.row.url).second)
            continue;
        listings_.push_back(std::move(seen));
    }
    return true;
}

bool SeenListings::Save() const {
    std::string content(FILE_HEADING);
    content += '\n';
    for (const SeenListing& seen : listings_)
        content += FormatLine(seen);
    // Renamed in place without waiting on the disk: a run in the background
    // must not hold the window that long, and a power cut that takes the
    // change back only makes the latest run's listings new once more.
    if (!WriteFileAtomically(path_, content, Durability::Process))
        return false;
    chmod(path_.c_str(), S_IRUSR | S_IWUSR);
    return true;
}

std::vector<ListingRow> SeenListings::TakeRun(const std::vector<ListingRow>& rows, long long nowMs) {
    std::unordered_map<std::string, std::size_t> earlier;
    for (std::size_t index = 0; index < listings_.size(); ++index)
        earlier.emplace(listings_[index].row.url, index);

    // The run's rows first, in the site's order, so that the file keeps it.
    std::vector<SeenListing> next;
    std::vector<ListingRow> fresh;
    std::unordered_set<std::string> listed;
    next.reserve(rows.size() + listings_.size());
    for (const ListingRow& row : rows) {
        // A listing that stands on two pages (the site's order moved while the
        // pages were read) is one listing.
        if (row.url.empty() || !listed.insert(row.url).second)
            continue;
        SeenListing seen;
        seen.row = row;
        seen.lastSeenMs = nowMs;
        seen.endMs = EndFrom(row, nowMs);
        seen.state = earlier.count(row.url) ? SeenState::Listed : SeenState::New;
        if (seen.state == SeenState::New)
            fresh.push_back(row);
        next.push_back(std::move(seen));
    }
    for (SeenListing& seen : listings_) {
        if (listed.count(seen.row.url) || seen.endMs + SEEN_FORGET_AFTER_MS < nowMs)
            continue;
        seen.state = SeenState::Gone;
        next.push_back(std::move(seen));
    }
    listings_ = std::move(next);
    return fresh;
}

std::vector<SeenListing> SeenListings::LastResults() const {
    std::vector<SeenListing> results;
    for (const SeenListing& seen : listings_)
        if (seen.state == SeenState::New)
            results.push_back(seen);
    for (const SeenListing& seen : listings_)
        if (seen.state == SeenState::Listed)
            results.push_back(seen);
    return results;
}

int SeenListings::NewCount() const {
    return static_cast<int>(std::count_if(listings_.begin(), listings_.end(),
                                          [](const SeenListing& seen) { return seen.state == SeenState::New; }));
}

bool SeenListings::MarkOpened(std::string_view url) {
    for (SeenListing& seen : listings_)
        if (seen.state == SeenState::New && seen.row.url == url) {
            seen.state = SeenState::Listed;
            return true;
        }
    return false;
}

} // namespace kelo
