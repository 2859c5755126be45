// The list and shortcut files that other programs (or the user) may write:
// "category.lst" and "sorel.lst" with the tree built from them, the history
// file, "black.lst" and a favourite's Internet Shortcut. One target each.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "collections/Blacklist.h"
#include "collections/CategoryLists.h"
#include "collections/CategoryTree.h"
#include "collections/Favorites.h"
#include "collections/History.h"

#include <cstdlib>

namespace kelo::fuzz {
namespace {

// Every file a target writes goes under the working folder, which the environment makes current
// and removes at exit.
std::string Path(const char* name) { return WorkFolder() + "/" + name; }

void WalkAll(const CategoryTree& tree) {
    std::size_t nodes = 0;
    tree.Walk([&nodes](const TreeNode& node, int depth) {
        // The depth must lie between 0 and MAX_CATEGORY_DEPTH + 2 and a node's text must stay
        // within 200 bytes; abort makes a tree that breaks these a finding, not a silent pass.
        if (depth < 0 || depth > static_cast<int>(MAX_CATEGORY_DEPTH) + 2 || node.text.size() > 200)
            std::abort();
        ++nodes;
    });
}

void RunCategoryList(std::string_view input) {
    SetUpEnvironment();
    WriteBytes(Path("category.lst"), input);
    CategoryList primary = LoadCategoryList(Path("category.lst"));
    MarkCategoryFolders(primary);
    CategoryTree tree;
    // The secondary list's path is a name this target never writes.
    tree.BuildCategoryTree(primary, Path("no-sorel.lst"));
    WalkAll(tree);
    tree.BuildCategoryTree(primary, Path("no-sorel.lst")); // the rebuild removes the old sub-trees
    WalkAll(tree);
}

void RunSorelList(std::string_view input) {
    SetUpEnvironment();
    WriteBytes(Path("sorel.lst"), input);
    // An empty primary list, so the input written as sorel.lst is the only thing that feeds the
    // tree.
    CategoryList none;
    CategoryTree tree;
    tree.BuildCategoryTree(none, Path("sorel.lst"));
    WalkAll(tree);
    // Built a second time on the same list, so the rebuild over an existing tree is exercised too.
    tree.BuildCategoryTree(none, Path("sorel.lst"));
    WalkAll(tree);
}

void RunHistory(std::string_view input) {
    SetUpEnvironment();
    // The input goes where History reads its file from, not into a named file of the working
    // folder.
    WriteBytes(History::FilePath(), input);
    CategoryTree tree;
    History history;
    history.SetNodes(&tree);
    history.LoadHistory();
    // The loop runs to the entry count inclusive, so one index past the last entry is asked for
    // too.
    for (std::size_t i = 0; i <= history.Entries().size(); ++i)
        history.FindHistoryUrl(i);
    // Saving and then loading into a fresh History parses the saved form once more.
    history.SaveHistory();
    History again;
    again.LoadHistory();
    WalkAll(tree);
}

void RunBlacklist(std::string_view input) {
    SetUpEnvironment();
    WriteBytes(Path("black.lst"), input);
    Blacklist black;
    black.Load(Path("black.lst"));
    // Half never exceeds the size, so both substrings stay in range; an empty input gives two
    // empty titles.
    const std::size_t half = input.size() / 2;
    for (std::string_view title : {input.substr(0, 40), input.substr(half, 60), std::string_view("時計"),
                                   std::string_view(""), std::string_view("\x82")})
        black.IsBlackTitle(title);
}

void RunShortcut(std::string_view input) {
    SetUpEnvironment();
    // The shortcut is written as item.url in the favourites folder, and ReadFavoriteUrl is given
    // the name without the ending.
    WriteBytes(Favorites::GetFavoritesDir() + "/item.url", input);
    Favorites favorites;
    favorites.ReadFavoriteUrl("item");
    favorites.ListFavorites();
}

// Separators, numbers around common limits, a lone Shift_JIS lead byte and a two-byte character.
std::vector<std::string> ListMarkers() {
    return {"\t", "\n", "\r\n", "\r", "0", "9", "10", "64", "65535", "65536", "-1", "99999999999", "/jp/list/",
            "/cat/", "http://", "\x81", "本"};
}

std::vector<std::string> ShortcutMarkers() {
    // The NUL marker is built as a one-character string because a literal would end at the NUL.
    return {"[InternetShortcut]", "\r\n", "\n", "URL=", "url=", "[Other]", "=", "http://page3.vanto.test/jp/auction/",
            "\x81", std::string(1, '\0')};
}

} // namespace

// Marked as not page parsers, so the scaling check and the benchmarks pass over these targets.
KELO_FUZZ_TARGET({"category_list", false, ListMarkers, RunCategoryList});
KELO_FUZZ_TARGET({"sorel_list", false, ListMarkers, RunSorelList});
KELO_FUZZ_TARGET({"history", false, ListMarkers, RunHistory});
KELO_FUZZ_TARGET({"blacklist", false, ListMarkers, RunBlacklist});
KELO_FUZZ_TARGET({"url_shortcut", false, ShortcutMarkers, RunShortcut});

} // namespace kelo::fuzz
