#pragma once
// Searches the user saved to be run again and again: a keyword search, a
// category listing of Vanto or a Sorel category page, each with a name and
// how often it runs by itself. They live in one small file in the user's
// data folder, read again before each change so that the desktop and the
// terminal front end do not undo each other's changes; what each one has
// seen is in a file of its own (SeenListings).

#include "net/AtomicFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

enum class SavedSearchKind { Keyword, Category, Sorel };

// How often a saved search may run by itself, in minutes; 0 is by hand only.
inline constexpr int SAVED_SEARCH_INTERVALS[] = {15, 30, 60, 0};

struct SavedSearch {
    int id = 0;               // names its seen-listings file
    SavedSearchKind kind = SavedSearchKind::Keyword;
    std::string name;         // Shift_JIS, unique
    std::string target;       // the keyword as typed, the category URL or the Sorel path (Shift_JIS)
    int intervalMinutes = 60; // 0: by hand only
    long long lastRunMs = 0;  // the site's clock at the end of the last complete run; 0: never ran

    // Whether it should run by itself at nowMs (the site's clock).
    bool DueAt(long long nowMs) const;
};

// UserDataFolder()/saved-searches.txt
std::string SavedSearchesPath();

class SavedSearches {
public:
    explicit SavedSearches(std::string path = SavedSearchesPath());

    // Reads the file; a missing one is no saved search. False when it exists
    // but cannot be read (the searches in memory stay as they were).
    bool Load();
    const std::vector<SavedSearch>& Searches() const { return searches_; }
    const SavedSearch* Find(int id) const;
    const SavedSearch* FindByName(std::string_view name) const;

    // Adds a search under a new id. False with the reason (Shift_JIS) when the
    // name or the target is empty, the name is taken, or the file cannot be
    // written.
    bool Add(SavedSearch search, std::string& refusal);
    // A new name and interval for the search; same refusals as Add.
    bool Change(int id, std::string_view name, int intervalMinutes, std::string& refusal);
    // Removes the search and the file of what it has seen.
    bool Remove(int id);
    // A complete run ended at ms.
    bool NoteRun(int id, long long ms);

    // The file of what the search has seen: beside this one, the id added
    // to its name (saved-searches-3.txt).
    std::string SeenPath(int id) const;

private:
    bool Write(Durability durability = Durability::Disk) const;
    static const SavedSearch* Find(int id, const std::vector<SavedSearch>& searches);
    SavedSearch* FindMutable(int id);
    bool NameRefused(std::string_view name, int exceptId, std::string& refusal) const;

    std::string path_;
    std::vector<SavedSearch> searches_;
};

} // namespace kelo
