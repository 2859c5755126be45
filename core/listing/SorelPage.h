#pragma once
// One Sorel category page, in Shift_JIS as the site serves it: where its
// listing stands and the auction rows in it, as listing rows of the
// secondary site.

#include "listing/ListingRow.h"

#include <string>
#include <string_view>

namespace kelo {

class SorelPage {
public:
    // Finds the listing of the page fetched from path (relative links are
    // taken against it); false when its markers are missing. The page text
    // must outlive the object.
    bool Locate(std::string_view page, std::string_view path);

    // The next auction row; false after the last. A row whose bid count is
    // missing is still given, and ends the list.
    bool NextRow(ListingRow& row);

private:
    std::string ItemUrl(std::string_view link) const;

    std::string_view page_;
    std::string path_;
    long from_ = -1;
    std::string rowText_;
};

} // namespace kelo
