// The member's four status lists through their loader.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "listing/MyAuctionLoader.h"

namespace kelo::fuzz {
namespace {

void Run(std::string_view input) {
    SetUpEnvironment();
    // Each list gets the same input served afresh, since a fetch after the last page fails, and
    // fresh ports, so rows from one list never carry into the next.
    for (int list = MY_AUCTION_WATCH_RUNNING; list <= MY_AUCTION_WON; ++list) {
        ServeInput(input);
        Ports ports;
        LoadMyAuctionList(ports.ports(), list);
    }
}

std::vector<std::string> Markers() {
    std::vector<std::string> markers;
    for (const char* sjis : {"残り時間</font></nobr></b></td></tr>", "操作</font></nobr></b></td></tr>", "</table>",
                             "<tr", "</tr>", "href=\"", "\">", "</a>", "<b>", " 円</b></td>", "align=center>",
                             "</td>", "align=right>", "<script>", "</script>", "&nbsp;", "終了", "日"})
        markers.push_back(ToEuc(sjis));
    return markers;
}

} // namespace

// A page parser, so the scaling check and the benchmarks build growing pages for it from these
// markers.
KELO_FUZZ_TARGET({"my_auction", true, Markers, Run});

} // namespace kelo::fuzz
