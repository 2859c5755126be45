/*
 * Keeps the saved searches in one tab-separated text file and finds, checks and edits them. Each
 * change (Add, Change, Remove, NoteRun) first reloads the file and edits searches_ in memory. It
 * then rewrites the whole file through WriteFileAtomically, and on a failed write puts the
 * in-memory list back so it matches the file again. Load skips comment, malformed and duplicate-id
 * lines instead of failing. Each search's seen-listings file name is derived from this file's
 * path.
 */
#include "listing/SavedSearches.h"

#include "net/AtomicFile.h"
#include "net/PageFetch.h"
#include "net/TabFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace kelo {
namespace {

// Written as the first line; Load skips it like any line starting with '#'.
constexpr std::string_view FILE_HEADING =
    "# Kelo saved searches: id, kind, interval minutes (0 by hand), last run (ms, site clock), name, target; "
    "tab-separated";

// The file is small; one far larger was not written by us.
constexpr long MAX_FILE_BYTES = 4L << 20;
constexpr long long MINUTE_MS = 60'000;

struct KindName {
    SavedSearchKind kind;
    const char* name;
};
// One table serves both writing and reading; a kind missing from it is written as the first name,
// keyword.
constexpr KindName KIND_NAMES[] = {
    {SavedSearchKind::Keyword, "keyword"},
    {SavedSearchKind::Category, "category"},
    {SavedSearchKind::Sorel, "sorel"},
};

const char* KindName(SavedSearchKind kind) {
    for (const auto& entry : KIND_NAMES)
        if (entry.kind == kind)
            return entry.name;
    return KIND_NAMES[0].name;
}

// Only the listed values pass, so 45 or a negative count is refused both on load and on change.
bool IntervalAllowed(long long minutes) {
    return std::find(std::begin(SAVED_SEARCH_INTERVALS), std::end(SAVED_SEARCH_INTERVALS), minutes) !=
           std::end(SAVED_SEARCH_INTERVALS);
}

// A line counts only with exactly six fields, a known kind, an id from 1 to 1,000,000,000 so it
// fits the int it is cast to, an allowed interval, and a non-empty name and target. The last run
// may be any whole number.
bool ParseLine(std::string_view line, SavedSearch& search) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 6)
        return false;
    bool named = false;
    for (const auto& entry : KIND_NAMES)
        if (fields[1] == entry.name) {
            search.kind = entry.kind;
            named = true;
        }
    long long id = 0, interval = 0, lastRun = 0;
    if (!named || !ParseWhole(fields[0], id) || id < 1 || id > 1'000'000'000 || !ParseWhole(fields[2], interval) ||
        !IntervalAllowed(interval) || !ParseWhole(fields[3], lastRun) || fields[4].empty() || fields[5].empty())
        return false;
    search.id = static_cast<int>(id);
    search.intervalMinutes = static_cast<int>(interval);
    search.lastRunMs = lastRun;
    search.name = fields[4];
    search.target = fields[5];
    return true;
}

std::string FormatLine(const SavedSearch& search) {
    return std::to_string(search.id) + '\t' + KindName(search.kind) + '\t' + std::to_string(search.intervalMinutes) +
           '\t' + std::to_string(search.lastRunMs) + '\t' + OneField(search.name) + '\t' + OneField(search.target) +
           '\n';
}

} // namespace

// Interval 0 is never due, and a search that never ran is due at once. Example: interval 15 with a
// last run at 1,000,000 ms gives 1,000,000 + 900,000, so it is due from 1,900,000 ms.
bool SavedSearch::DueAt(long long nowMs) const {
    return intervalMinutes > 0 && (lastRunMs == 0 || nowMs >= lastRunMs + intervalMinutes * MINUTE_MS);
}

std::string SavedSearchesPath() { return UserDataFolder() + "/saved-searches.txt"; }

SavedSearches::SavedSearches(std::string path) : path_(std::move(path)) {}

// searches_ is replaced only after the whole file was split, so a failed read leaves it as it was.
// Lines are split on '\n' with a trailing '\r' dropped, and of two lines with one id the first is
// kept.
bool SavedSearches::Load() {
    std::string content;
    bool exists = false;
    if (!ReadWholeFile(path_, content, exists, MAX_FILE_BYTES))
        return false;
    std::vector<SavedSearch> read;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        SavedSearch search;
        // A line of another version or a damaged one is passed over; the rest still counts.
        if (line.empty() || line.front() == '#' || !ParseLine(line, search) || Find(search.id, read))
            continue;
        read.push_back(std::move(search));
    }
    searches_ = std::move(read);
    return true;
}

const SavedSearch* SavedSearches::Find(int id) const { return Find(id, searches_); }

const SavedSearch* SavedSearches::Find(int id, const std::vector<SavedSearch>& searches) {
    for (const SavedSearch& search : searches)
        if (search.id == id)
            return &search;
    return nullptr;
}

const SavedSearch* SavedSearches::FindByName(std::string_view name) const {
    for (const SavedSearch& search : searches_)
        if (search.name == name)
            return &search;
    return nullptr;
}

SavedSearch* SavedSearches::FindMutable(int id) { return const_cast<SavedSearch*>(Find(id)); }

// Both checks use the OneField form, the form in which names are stored. exceptId lets Change keep
// a search's own name; Add passes 0, which no loaded id equals since ids start at 1.
bool SavedSearches::NameRefused(std::string_view name, int exceptId, std::string& refusal) const {
    if (OneField(name).find_first_not_of(' ') == std::string::npos) {
        refusal = "名前を入力して下さい。";
        return true;
    }
    const SavedSearch* holder = FindByName(OneField(name));
    if (holder && holder->id != exceptId) {
        refusal = "同じ名前の保存した検索があります。";
        return true;
    }
    return false;
}

bool SavedSearches::Add(SavedSearch search, std::string& refusal) {
    // Reloaded so that the new id and the name check see changes made by the other front end.
    if (!Load()) {
        refusal = "保存した検索のﾌｧｲﾙを読めません。";
        return false;
    }
    if (NameRefused(search.name, 0, refusal))
        return false;
    if (search.target.empty()) {
        refusal = "検索する語句かｶﾃｺﾞﾘがありません。";
        return false;
    }
    if (!IntervalAllowed(search.intervalMinutes)) {
        refusal = "実行の間隔は15分、30分、60分か手動です。";
        return false;
    }
    // The new id is one past the highest held: ids 2 and 5 give 6, and an empty list gives 1. Gaps
    // below the highest id are not filled.
    int id = 0;
    for (const SavedSearch& held : searches_)
        id = std::max(id, held.id);
    search.id = id + 1;
    search.name = OneField(search.name);
    search.target = OneField(search.target);
    // A last run of 0 makes a search with an interval due at once.
    search.lastRunMs = 0;
    // A file left by a search removed while another program held it must
    // not make this one's first run look old.
    std::remove(SeenPath(search.id).c_str());
    searches_.push_back(std::move(search));
    if (!Write()) {
        // The search appended above is the last element, so popping it restores the list the file
        // still holds.
        searches_.pop_back();
        refusal = "保存した検索のﾌｧｲﾙに書き込めません。";
        return false;
    }
    return true;
}

bool SavedSearches::Change(int id, std::string_view name, int intervalMinutes, std::string& refusal) {
    if (!Load()) {
        refusal = "保存した検索のﾌｧｲﾙを読めません。";
        return false;
    }
    SavedSearch* search = FindMutable(id);
    if (!search) {
        refusal = "その保存した検索はもうありません。";
        return false;
    }
    if (NameRefused(name, id, refusal))
        return false;
    if (!IntervalAllowed(intervalMinutes)) {
        refusal = "実行の間隔は15分、30分、60分か手動です。";
        return false;
    }
    // A copy, restored on a failed write so that memory keeps matching the file.
    const SavedSearch before = *search;
    search->name = OneField(name);
    search->intervalMinutes = intervalMinutes;
    if (!Write()) {
        *FindMutable(id) = before;
        refusal = "保存した検索のﾌｧｲﾙに書き込めません。";
        return false;
    }
    return true;
}

bool SavedSearches::Remove(int id) {
    if (!Load())
        return false;
    const auto found = std::find_if(searches_.begin(), searches_.end(), [id](const SavedSearch& s) { return s.id == id; });
    if (found == searches_.end())
        return false;
    const std::vector<SavedSearch> before = searches_;
    searches_.erase(found);
    if (!Write()) {
        searches_ = before;
        return false;
    }
    // Removed only after the list was written, so a failed write leaves both the search and its
    // seen file in place.
    std::remove(SeenPath(id).c_str());
    return true;
}

bool SavedSearches::NoteRun(int id, long long ms) {
    if (!Load())
        return false;
    SavedSearch* search = FindMutable(id);
    if (!search)
        return false;
    search->lastRunMs = ms;
    // As often as the searches run, and nothing is lost when a power cut
    // takes it back but one more run.
    return Write(Durability::Process);
}

std::string SavedSearches::SeenPath(int id) const {
    const std::size_t dot = path_.rfind('.');
    const std::size_t slash = path_.rfind('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (extension ? path_.substr(0, dot) : path_) + "-" + std::to_string(id) + ".txt";
}

bool SavedSearches::Write(Durability durability) const {
    std::string content(FILE_HEADING);
    content += '\n';
    for (const SavedSearch& search : searches_)
        content += FormatLine(search);
    if (!WriteFileAtomically(path_, content, durability))
        return false;
    // Limits the rewritten file to owner read and write.
    chmod(path_.c_str(), S_IRUSR | S_IWUSR);
    return true;
}

} // namespace kelo
