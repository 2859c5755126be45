#pragma once
// The member's running watch list taken into the favourites: each item that
// is not a favourite yet (by its address) becomes one, named by its title.

#include <string>
#include <vector>

namespace kelo {

class Favorites;

// Reads the watch list (the member must be signed in; the list's loader tells
// the user when not, or when the page could not be had) and adds what is
// missing. added receives the names used. Returns 1 when the list was read,
// 0 on a failure, which was reported.
int ImportWatchList(Favorites& favorites, std::vector<std::string>& added);

// Whether two addresses name the same item: the host's letter case, a
// trailing "/" and the scheme's absence make no difference.
bool SameItemUrl(std::string_view a, std::string_view b);

} // namespace kelo
