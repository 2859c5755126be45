/*
 * Reads favourites one page per call so that a front end can run the check from its event loop.
 * Begin takes a snapshot of the chosen names and their URLs, and also of every favourite's URL.
 * ReadNext then walks that snapshot with next_, putting each reading into store_. Stop moves next_
 * to the end. The values file is written through store_.Save with the full URL list, after a
 * number of unsaved readings, at the last reading and on a stop. DropEnded acts afterwards on the
 * ended names that the readings collected.
 */
#include "collections/FavoritesCheck.h"

#include "base/NetworkOperation.h"
#include "collections/Favorites.h"

#include <algorithm>

namespace kelo {
namespace {

// Readings between writes of the values file. With 45 favourites, it is written after the 20th,
// the 40th and the 45th.
constexpr int SAVE_EVERY_READINGS = 20;

} // namespace

FavoritesCheck::FavoritesCheck(Favorites& favorites) : favorites_(favorites) {}

void FavoritesCheck::Begin(const std::vector<std::string>& names) {
    store_.Load();
    names_.clear();
    urls_.clear();
    favoriteUrls_.clear();
    // The names are kept in listing order, not in the order given. A name that is no longer a
    // favourite is dropped, and a name given twice is read once.
    for (const std::string& name : favorites_.ListFavorites()) {
        const std::string url = favorites_.ReadFavoriteUrl(name);
        favoriteUrls_.push_back(url);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            names_.push_back(name);
            urls_.push_back(url);
        }
    }
    next_ = 0;
    unsaved_ = 0;
    failed_ = 0;
    saved_ = true;
    newlyOver_.clear();
    endedNames_.clear();
}

void FavoritesCheck::BeginAll() { Begin(favorites_.ListFavorites()); }

std::vector<std::string> FavoritesCheck::DueFavorites(long long nowMs) {
    store_.Load();
    std::vector<std::string> due;
    for (const std::string& name : favorites_.ListFavorites()) {
        const std::string url = favorites_.ReadFavoriteUrl(name);
        if (url.empty())
            continue;
        const FavoriteValues* values = store_.Find(url);
        // Never read, or read without a check time: always due.
        if (values == nullptr || values->checkedMs < 0) {
            due.push_back(name);
            continue;
        }
        if (values->Over())
            continue;
        // An auction already past its end but not yet over also counts as its last hour. Example:
        // end 40 minutes away, checked 6 minutes ago, so 6 is at least 5 and it is due.
        const bool lastHour = values->endMs >= 0 && values->endMs - nowMs < FAVORITE_LAST_HOUR_MS;
        const long long every = lastHour ? FAVORITE_CHECK_LAST_HOUR_EVERY_MS : FAVORITE_CHECK_EVERY_MS;
        if (nowMs - values->checkedMs >= every)
            due.push_back(name);
    }
    return due;
}

void FavoritesCheck::Stop() {
    const bool cutShort = Running();
    // Running() becomes false, so every later ReadNext returns Done.
    next_ = names_.size();
    // What was read so far reaches the disk.
    if (cutShort && unsaved_ > 0)
        saved_ = store_.Save(favoriteUrls_);
    unsaved_ = 0;
}

FavoriteStep FavoritesCheck::ReadNext() {
    if (!Running())
        return FavoriteStep::Done;
    if (NetworkOperation::Busy())
        return FavoriteStep::Busy;
    lastName_ = names_[next_];
    // next_ is advanced here and stepped back on Busy or Cancelled, so the same favourite comes
    // next.
    const std::string url = urls_[next_++];
    if (url.empty()) {
        // A shortcut without its URL key.
        ++failed_;
        return FavoriteStep::Failed;
    }
    const FavoriteValues* before = store_.Find(url);
    const bool wasOver = before != nullptr && before->Over();
    // Reading starts from the stored values, or from defaults when the favourite was never read.
    FavoriteValues values = before != nullptr ? *before : FavoriteValues{};
    FavoriteReadingResult result = FavoriteReadingResult::Failed;
    {
        // The block ends the network operation before any file write.
        NetworkOperation operation;
        if (!operation.Started()) {
            --next_;
            return FavoriteStep::Busy;
        }
        result = ReadFavoritePage(url, values);
    }
    if (result == FavoriteReadingResult::Cancelled) {
        // Stepping back keeps Running() true even for the last favourite, so Stop still saves the
        // readings taken so far.
        --next_;
        Stop();
        return FavoriteStep::Cancelled;
    }
    if (result == FavoriteReadingResult::Failed) {
        ++failed_;
        // When the last favourite fails, the readings still unsaved are written all the same.
        if (!Running() && unsaved_ > 0) {
            saved_ = store_.Save(favoriteUrls_);
            unsaved_ = 0;
        }
        return FavoriteStep::Failed;
    }
    lastValues_ = values;
    store_.Put(values);
    if (values.Over() && !wasOver)
        newlyOver_.push_back({lastName_, values});
    // Every ended one is listed, including those already over before this check.
    if (values.Ended())
        endedNames_.push_back(lastName_);
    // Written every few readings (each write makes a file and renames it,
    // which costs more than reading the page) and at the last, which also
    // makes it durable.
    if (++unsaved_ >= SAVE_EVERY_READINGS || !Running()) {
        saved_ = store_.Save(favoriteUrls_, !Running());
        unsaved_ = 0;
    }
    return FavoriteStep::Read;
}

std::vector<std::string> FavoritesCheck::DropEnded() {
    std::vector<std::string> dropped;
    // A favourite that DeleteFavorite cannot remove, for example one renamed meanwhile, is not
    // returned, yet it still leaves the list.
    for (const std::string& name : endedNames_)
        if (favorites_.DeleteFavorite(name))
            dropped.push_back(name);
    endedNames_.clear();
    return dropped;
}

} // namespace kelo
