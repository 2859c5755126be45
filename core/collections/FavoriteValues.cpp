/*
 * Formats favourite values for display and keeps them in a tab-separated file, one line per item
 * with seven fields: URL, state name, price, bids, high bidder, end and check time. Load reads
 * each line through ReadLine and Put. Save first drops entries whose URL is not in the list it is
 * given, then rewrites the whole file in store order with CRLF line ends. Find and Put match URLs
 * exactly, so the store keeps one entry per URL.
 */
#include "collections/FavoriteValues.h"

#include "collections/Favorites.h"
#include "net/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>

namespace kelo {
namespace {

constexpr long long MINUTE_MS = 60'000;
constexpr long long DAY_MINUTES = 1440;

struct StateWords {
    FavoriteState state;
    const char* name;
    const char* text;
};

// ReadLine matches a line's state against the name column, so renaming an entry makes saved lines
// of that state unreadable, and they are then skipped.
constexpr StateWords STATES[] = {
    {FavoriteState::Unchecked, "unchecked", "未調査"},
    {FavoriteState::Running, "running", "開催中"},
    {FavoriteState::Ended, "ended", "終了"},
    {FavoriteState::Won, "won", "落札"},
    {FavoriteState::Lost, "lost", "落札できず"},
    {FavoriteState::Gone, "gone", "削除"},
};

// A state missing from the table falls back to the first entry, Unchecked.
const StateWords& WordsOf(FavoriteState state) {
    for (const StateWords& words : STATES)
        if (words.state == state)
            return words;
    return STATES[0];
}

// A field never holds the file's separators.
std::string Field(std::string_view text) {
    // Tabs and line breaks become spaces, so "a\tb" is written as "a b" and cannot shift the
    // fields.
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return out;
}

// Every tab splits, with empty fields kept: "a\t\tb" gives three fields, and an empty line gives
// one empty field.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.emplace_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

bool ReadNumber(const std::string& text, long long& number) {
    // Only digits and '-' pass. A text such as "-", or a number beyond the range of long long,
    // makes stoll throw and reads as false.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos)
        return false;
    try {
        number = std::stoll(text);
    } catch (...) {
        return false;
    }
    return true;
}

bool ReadLine(std::string_view line, FavoriteValues& values) {
    const std::vector<std::string> fields = SplitTabs(line);
    // A line needs at least seven fields and a URL; fields past the seventh are ignored.
    if (fields.size() < 7 || fields[0].empty())
        return false;
    const auto words = std::find_if(std::begin(STATES), std::end(STATES),
                                    [&](const StateWords& w) { return fields[1] == w.name; });
    if (words == std::end(STATES))
        return false;
    values.url = fields[0];
    values.state = words->state;
    values.price = fields[2];
    values.bids = fields[3];
    values.highBidder = fields[4];
    return ReadNumber(fields[5], values.endMs) && ReadNumber(fields[6], values.checkedMs);
}

} // namespace

const char* FavoriteStateName(FavoriteState state) { return WordsOf(state).name; }

std::string FavoriteStateText(FavoriteState state) { return WordsOf(state).text; }

std::string FavoriteTimeLeft(const FavoriteValues& values, long long nowMs) {
    if (values.Ended())
        return "終了";
    // Gone and Unchecked, and a running auction with no known end, show nothing.
    if (values.state != FavoriteState::Running || values.endMs < 0)
        return {};
    // An end the clock has passed before the next reading shows as no time left.
    const long long minutes = std::max(0LL, (values.endMs - nowMs) / MINUTE_MS);
    char text[32];
    // Division truncates: 90 minutes left shows "1時間" and 1500 shows "1日", while 30 seconds past
    // the end gives 0 and so "0分".
    if (minutes >= DAY_MINUTES)
        std::snprintf(text, sizeof text, "%lld日", minutes / DAY_MINUTES);
    else if (minutes < 60)
        std::snprintf(text, sizeof text, "%lld分", minutes);
    else
        std::snprintf(text, sizeof text, "%lld時間", minutes / 60);
    return text;
}

std::string FormatLocalTime(long long ms, bool seconds) {
    if (ms < 0)
        return {};
    const std::time_t when = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, seconds ? "%Y/%m/%d %H:%M:%S" : "%Y/%m/%d %H:%M", &local);
    return text;
}

std::string FavoriteValuesStore::ValuesPath() {
    std::string folder = Favorites::GetFavoritesDir();
    // "/u/Favorites/Kelo/" becomes "/u/Favorites/Kelo-values.txt"; the size check leaves a lone
    // "/" in place.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "-values.txt";
}

void FavoriteValuesStore::Load() {
    // A missing file fails the first getline, leaving the store empty.
    values_.clear();
    std::ifstream file(ValuesPath(), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        // Save ends lines with CRLF, so the CR is dropped before splitting.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        FavoriteValues values;
        // Through Put, a later line for the same URL replaces an earlier one.
        if (ReadLine(line, values))
            Put(values);
    }
}

bool FavoriteValuesStore::Save(const std::vector<std::string>& favoriteUrls, bool durable) {
    const std::set<std::string> kept(favoriteUrls.begin(), favoriteUrls.end());
    // The pruning changes the store itself, not only what is written.
    std::erase_if(values_, [&](const FavoriteValues& values) { return !kept.contains(values.url); });
    std::string content;
    for (const FavoriteValues& values : values_) {
        // An unknown end or check time is written as "-1", which ReadNumber reads back.
        content += Field(values.url) + '\t' + FavoriteStateName(values.state) + '\t' + Field(values.price) + '\t' +
                   Field(values.bids) + '\t' + Field(values.highBidder) + '\t' + std::to_string(values.endMs) +
                   '\t' + std::to_string(values.checkedMs) + "\r\n";
    }
    return WriteFileAtomically(ValuesPath(), content, durable ? Durability::Disk : Durability::Process);
}

const FavoriteValues* FavoriteValuesStore::Find(std::string_view url) const {
    const auto found =
        std::find_if(values_.begin(), values_.end(), [&](const FavoriteValues& values) { return values.url == url; });
    return found == values_.end() ? nullptr : &*found;
}

void FavoriteValuesStore::Put(const FavoriteValues& values) {
    const auto found = std::find_if(values_.begin(), values_.end(),
                                    [&](const FavoriteValues& held) { return held.url == values.url; });
    if (found == values_.end())
        values_.push_back(values);
    else
        *found = values;
}

} // namespace kelo
