// A secondary-site category page through its loader; the page is
// Shift_JIS as served.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "listing/SecondaryListLoader.h"

namespace kelo::fuzz {
namespace {

void Run(std::string_view input) {
    SetUpEnvironment();
    ServeInput(input);
    Ports ports;
    LoadSecondaryList(ports.ports(), "/cat/3101/", 0);
}

std::vector<std::string> Markers() {
    return {"このカテゴリに出品", "<td width=\"50%\"><font size=\"2\">", "）</font></td>", "<b>入札数</b>",
            "\n\n\n\n<tr ", "</tr>\n", "<font size=\"2\"><a href=\"", "\"", ">", "</a>", "<font size=\"2\">",
            "</font></td>", "非公開", "円", "/", "  ", ":", "-2147483648", "99999999999", "なし", "http://", "../"};
}

} // namespace

KELO_FUZZ_TARGET({"sorel_page", true, Markers, Run});

} // namespace kelo::fuzz
