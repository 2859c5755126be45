// The primary site's results pages through the listing loader, in
// both modes, with the blacklist: the page as fetched (EUC-JP), and the next
// pages after a separator (see FuzzEnvironment.h).

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "collections/Blacklist.h"
#include "listing/ListingLoader.h"

namespace kelo::fuzz {
namespace {

const Blacklist& Black() {
    static const Blacklist black = [] {
        WriteBytes(WorkFolder() + "/fuzz-black.lst", "ジャンク\n\x82\n");
        Blacklist list;
        list.Load(WorkFolder() + "/fuzz-black.lst");
        return list;
    }();
    return black;
}

void Run(std::string_view input) {
    SetUpEnvironment();
    for (ListingMode mode : {LISTING_SEARCH, LISTING_CATEGORY}) {
        ServeInput(input);
        Ports ports;
        LoadListingPages(ports.ports(), Black(), mode == LISTING_SEARCH ? "/search/auc?p=x" : "/jp/list/1-category.html",
                         mode);
    }
}

std::vector<std::string> Markers() {
    std::vector<std::string> markers;
    for (const char* sjis :
         {"<nobr>残り時間</nobr>", "<b>すべてのオークション</b>", "</table>", "<tr", "</tr>", "href=\"", "\">", "</a>",
          "align=right><b>", " 円</b></td>", "<b>", "</b>", "align=center>", "</td>", "align=right>", "ALT=\"[new]\"",
          "ALT=\"画像あり\"", "alt=\"エスクロー\"", "alt=\"注目\"", "（出品合計：", "点）</font>",
          "<tr><td><font size=-1><b>", "</b>ページ中<b>", "前の50件", "次の50件", "<a href=\"", "&amp;", "<script>",
          "</script>", "&nbsp;", "日", "時間", "分"})
        markers.push_back(ToEuc(sjis));
    return markers;
}

} // namespace

KELO_FUZZ_TARGET({"results_page", true, Markers, Run});

} // namespace kelo::fuzz
