// The bid exchange's pages: the item page's form, the
// confirmation, the answers to the bid and to each re-bid. The input holds
// the pages in that order, cut at the separator (see FuzzEnvironment.h); the
// dialog accepts every step, so an exchange runs as far as the pages go.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "item/BidExchange.h"

namespace kelo::fuzz {
namespace {

void Run(std::string_view input) {
    SetUpEnvironment();
    ServeInput(input);
    AcceptingBidPlace dialog;
    PlaceBid("http://page3.vanto.test/jp/auction/x123", 2000, 1, "pass word&=%", "", dialog);
}

std::vector<std::string> Markers() {
    std::vector<std::string> markers;
    for (const char* sjis :
         {"<form action=", "</form>", "<FORM action=", "</form></td>", "\"", "\" method=GET>", ">",
          "NAME=ItemID VALUE=", "itemStyles VALUE=\"", "itemStyles value=\"", "sellerNegative VALUE=", "login value=",
          "login value=\"", "\">", "cc VALUE=", "Quantity value=", "bidType\" value=\"", "bidType value=",
          "NAME=a value=\"", "NAME=a value=", "商品タイトル：</font></TD><TD>", "</font></A></TD></TR>",
          "現在の価格：</font></TD><TD><font color=000000>", "</font>",
          "あなたの最高入札額：</font></TD><TD nowrap><font color=000000>", " </font>",
          "<big><font ><b>Vanto!オークション - 再入札</b></font></big>", "<b>あなたの入札額が現在の最高値です。<br>",
          "最高入札額にするための額：</font></TD><TD><font color=000000>", " 円</font></TD></TR>",
          "あなたの現在の入札額：</font></TD><TD><font color=000000>", "</font></TD></TR>", ",", "99999999999",
          "\n<!--kelo-fuzz-next-page-->\n"})
        markers.push_back(ToEuc(sjis));
    return markers;
}

} // namespace

KELO_FUZZ_TARGET({"bid_exchange", true, Markers, Run});

} // namespace kelo::fuzz
