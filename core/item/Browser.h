#pragma once
// The browser pane as the item operations drive it.

#include <string_view>

namespace kelo {

class Browser {
public:
    virtual ~Browser() = default;
    // Navigates to a saved page's path or to an address. Callers pass the item
    // summary's result unchecked, so an empty text must be harmless.
    virtual void ShowInBrowser(std::string_view pathOrUrl) = 0;
    // Shows a saved part of a page as a document of the address it was cut
    // from, so that what it refers to resolves against the site. A browser
    // that shows no documents just takes the path.
    virtual void ShowSavedPage(std::string_view path, std::string_view pageUrl) {
        (void)pageUrl;
        ShowInBrowser(path);
    }
};

} // namespace kelo
