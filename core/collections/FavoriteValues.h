#pragma once
// What the latest check of a favourite found on its item page: the price, the
// bids, the end and the state, with the moment of the reading. The values are
// kept in a small file of their own beside the favourites folder, keyed by the
// item's URL, so that the shortcut files stay as other programs expect them
// and a renamed favourite keeps its values.

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

enum class FavoriteState {
    Unchecked, // never read
    Running,
    Ended,     // ended, with no word for the member
    Won,
    Lost,
    Gone,      // the site no longer has the page
};

struct FavoriteValues {
    std::string url;
    FavoriteState state = FavoriteState::Unchecked;
    std::string price;      // Shift_JIS, as the site writes it ("1,200")
    std::string bids;       // the bid count as the page gives it
    std::string highBidder; // empty when the page names none
    long long endMs = -1;   // site clock; -1 when unknown
    long long checkedMs = -1;

    // The auction will not change any more: it ended or its page is gone.
    bool Over() const { return state != FavoriteState::Unchecked && state != FavoriteState::Running; }
    // Ended on the site, whatever the member's part in it.
    bool Ended() const {
        return state == FavoriteState::Ended || state == FavoriteState::Won || state == FavoriteState::Lost;
    }
};

// The state as scripts read it: unchecked, running, ended, won, lost, gone.
const char* FavoriteStateName(FavoriteState state);
// The state as the user reads it (Shift_JIS).
std::string FavoriteStateText(FavoriteState state);
// The time left as the result list writes it ("3日", "5時間", "12分"), "終了"
// once ended, an empty text when it is not known.
std::string FavoriteTimeLeft(const FavoriteValues& values, long long nowMs);
// "2026/12/13 21:30" in local time, empty for -1; with seconds when asked.
std::string FormatLocalTime(long long ms, bool seconds = false);

class FavoriteValuesStore {
public:
    // The file beside the favourites folder, named after it.
    static std::string ValuesPath();

    // Reads the file anew; a missing file is an empty store. Lines that do not
    // read are skipped.
    void Load();
    // Writes the whole file or nothing; false when it could not be written.
    // Values of items that are no longer favourites are dropped first.
    bool Save(const std::vector<std::string>& favoriteUrls, bool durable = true);

    const FavoriteValues* Find(std::string_view url) const;
    void Put(const FavoriteValues& values);
    const std::vector<FavoriteValues>& All() const { return values_; }

private:
    std::vector<FavoriteValues> values_;
};

} // namespace kelo
