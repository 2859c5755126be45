// The item summary in its three modes: the item page, the bid
// history and the questions page, each fetched (EUC-JP), cut and saved to the
// cache folder with the button bar's fields read. One target per mode.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "item/ButtonBar.h"
#include "item/ItemSummary.h"

namespace kelo::fuzz {
namespace {

void RunMode(std::string_view input, SummaryMode mode) {
    SetUpEnvironment();
    ServeInput(input);
    ButtonBar bar;
    ShowItemSummary("http://page3.vanto.test/jp/auction/x123", mode, bar);
}

std::vector<std::string> Markers() {
    std::vector<std::string> markers;
    for (const char* sjis :
         {"Q&A</a>\n</font>", "Q&A</a></font>", "<br>\n", "<HR><SMALL>", "<BR>", "\n", "</CENTER>\n",
          "<FONT SIZE=-1 color=000000>日時</FONT></TH></TR>", "<FORM METHOD=post ACTION=",
          "<TR><TD>現在の価格：</TD><TD><b>", " 円</b></TD></TR>", "<TR><TD>数量：</TD><TD>", "</TD></TR>",
          "<b>希望落札価格：</b></TD><TD bgcolor=ffffcc><b>", "<TR><TD>終了日時：</TD><TD>", "分</TD></TR>", "月", "日",
          "時", "-2147483648", "99999999999",
          "・設定された<b>最低落札価格</b>に<b><font color=red>まだ達していません。</font></b><br>"})
        markers.push_back(ToEuc(sjis));
    return markers;
}

void RunItemPage(std::string_view input) { RunMode(input, SUMMARY_ITEM_PAGE); }
void RunBidHistory(std::string_view input) { RunMode(input, SUMMARY_BID_HISTORY); }
void RunQuestions(std::string_view input) { RunMode(input, SUMMARY_QANDA); }

} // namespace

KELO_FUZZ_TARGET({"item_summary_item", true, Markers, RunItemPage});
KELO_FUZZ_TARGET({"item_summary_bids", true, Markers, RunBidHistory});
KELO_FUZZ_TARGET({"item_summary_qanda", true, Markers, RunQuestions});

} // namespace kelo::fuzz
