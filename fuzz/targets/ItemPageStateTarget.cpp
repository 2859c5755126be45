// The item page as the battle window and the scheduled bids read it: the
// end, price, bid count, leader, signed-in member and, once ended, the
// member's outcome, from one fetched page (EUC-JP).

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "item/ItemPageState.h"

namespace kelo::fuzz {
namespace {

void Run(std::string_view input) {
    SetUpEnvironment();
    ServeInput(input);
    ItemPageState state;
    if (FetchItemPageState("http://page3.vanto.test/jp/auction/x123", state))
        state.MemberLeads();
}

std::vector<std::string> Markers() {
    std::vector<std::string> markers;
    for (const char* sjis :
         {"<TR><TD>現在の価格：</TD><TD><b>", " 円</b></TD></TR>", "<TR><TD>入札件数：</TD><TD>", " （",
          "<TR><TD>最高額入札者：</TD><TD>", "</TD></TR>", "ようこそ、<b>", "</b>さん",
          "<TR><TD>終了日時：</TD><TD>", "分</TD></TR>", "月", "日", "時", "このオークションは終了しました。",
          "あなたが落札しました。", "あなたは落札できませんでした。", "-2147483648", "99999999999"})
        markers.push_back(ToEuc(sjis));
    return markers;
}

} // namespace

KELO_FUZZ_TARGET({"item_page_state", true, Markers, Run});

} // namespace kelo::fuzz
