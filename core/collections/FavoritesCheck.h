#pragma once
// A check of the favourites: each one's item page read in turn, one reading
// per step, so that a front end can run the steps from its event loop and
// stop between any two. The values go into the values file as they come.

#include "collections/FavoriteReading.h"
#include "collections/FavoriteValues.h"

#include <string>
#include <vector>

namespace kelo {

class Favorites;

// A favourite whose check found it over (ended, or its page gone) when the
// check before had not.
struct FavoriteOutcome {
    std::string name;
    FavoriteValues values;
};

// How often a favourite is read by the periodic check: every 30 minutes, and
// every 5 in the last hour of its auction. Over ones are not read again.
inline constexpr long long FAVORITE_CHECK_EVERY_MS = 30LL * 60 * 1000;
inline constexpr long long FAVORITE_CHECK_LAST_HOUR_EVERY_MS = 5LL * 60 * 1000;
inline constexpr long long FAVORITE_LAST_HOUR_MS = 60LL * 60 * 1000;

enum class FavoriteStep {
    Read,      // the favourite's values are new
    Failed,    // its page could not be read; the check goes on
    Cancelled, // the user stopped the fetch; the check is over
    Busy,      // another exchange with the site runs; nothing read, try again
    Done,      // nothing left to read
};

class FavoritesCheck {
public:
    explicit FavoritesCheck(Favorites& favorites);

    // The favourites to read, by display name: every one, or those the
    // periodic check finds due at nowMs.
    void Begin(const std::vector<std::string>& names);
    void BeginAll();
    std::vector<std::string> DueFavorites(long long nowMs);

    // Reads the next favourite. The values file is written every few
    // readings, at the end and when the check is stopped, so that a check cut
    // short keeps what it read.
    FavoriteStep ReadNext();
    bool Running() const { return next_ < names_.size(); }
    void Stop();

    std::size_t Total() const { return names_.size(); }
    std::size_t Position() const { return next_; }
    // The favourite the latest step was about, and its values.
    const std::string& LastName() const { return lastName_; }
    const FavoriteValues& LastValues() const { return lastValues_; }
    int FailedCount() const { return failed_; }

    // What this check found over that was not before: to be told to the user.
    const std::vector<FavoriteOutcome>& NewlyOver() const { return newlyOver_; }
    // The favourites this check found ended, told now or by an earlier check:
    // removed when the user wants ended favourites to go. Returns their names.
    std::vector<std::string> DropEnded();

    const FavoriteValuesStore& Store() const { return store_; }
    // False when the latest save of the values file failed.
    bool Saved() const { return saved_; }

private:
    Favorites& favorites_;
    FavoriteValuesStore store_;
    std::vector<std::string> names_;
    std::vector<std::string> urls_;      // of names_, as the check began
    std::vector<std::string> favoriteUrls_; // of every favourite, as the check began
    std::size_t next_ = 0;
    std::string lastName_;
    FavoriteValues lastValues_;
    int failed_ = 0;
    int unsaved_ = 0; // readings not yet in the file
    bool saved_ = true;
    std::vector<FavoriteOutcome> newlyOver_;
    std::vector<std::string> endedNames_;
};

} // namespace kelo
