#pragma once
// Both sites' category lists, read from the sites themselves: a site's top
// page names its top categories in bold, and each category page lists its
// sub-categories. The rows are written in the formats of "category.lst" and
// "sorel.lst", each file replaced whole and only once its site was read to
// the end, so a failure or a cancel leaves the old list as it was.

#include "base/MessagePump.h"
#include "collections/CategoryLists.h"
#include "listing/ProgressDialog.h"

#include <cstddef>
#include <set>
#include <string>

namespace kelo {

enum class CategorySite { Primary, Secondary };

class CategoryListUpdate {
public:
    CategoryListUpdate(ProgressDialog& progress, MessagePump& pump) : progress_(progress), pump_(pump) {}

    // Both lists, into folder. True when both were written; a failure is
    // reported with its message, a cancel quietly.
    bool UpdateAll(const std::string& folder = ".");
    // The category at row of its site's list file and everything under it,
    // read again and written in place of the old rows.
    bool UpdateBelow(CategorySite site, std::size_t row, const std::string& folder = ".");

    static std::string FileName(CategorySite site);
    // The rows as the file holds them. A row the reader could not take back
    // (too long for a line) is left out together with its sub-categories, so
    // that none of them lands under another parent.
    static std::string ListText(CategorySite site, const CategoryList& rows);

private:
    bool ReadSite(CategorySite site, CategoryList& rows);
    // Appends the sub-categories of the page at url, each followed by its own.
    bool ReadBelow(CategorySite site, const std::string& url, int level, CategoryList& rows);
    bool FetchSitePage(CategorySite site, const std::string& url, std::string& page);
    bool Write(CategorySite site, const CategoryList& rows, const std::string& folder);
    // A category as its list file names it.
    static std::string ListUrl(CategorySite site, const std::string& href, int level);
    void Fail(const char* message);

    ProgressDialog& progress_;
    MessagePump& pump_;
    std::set<std::string> visited_;
};

} // namespace kelo
