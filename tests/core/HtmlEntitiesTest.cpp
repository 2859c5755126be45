// Titles read as text: character references decoded once, where a title is
// cut from a listing, and black titles written either way still hide a row.

#include "ListingFakes.h"
#include "collections/Blacklist.h"
#include "listing/ListingLoader.h"
#include "net/HtmlEntities.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

TEST(HtmlEntities, DecodesOnceAndKeepsWhatItCannotDecode) {
    struct Case {
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"A &amp; B", "A & B"},
        {"&quot;極美品&quot; &lt;箱付&gt; it&apos;s&nbsp;ok", "\"極美品\" <箱付> it's ok"},
        {"&#12354;&#x3044;&#X3046;", "あいう"},
        {"&amp;amp;", "&amp;"},                      // once, not twice
        {"表示&amp;ソフト", "表示&ソフト"},          // second bytes 0x5C stay whole
        {"&#9;&#10;&#0;", "&#9;&#10;&#0;"},          // a tab or line break would split a file's line
        {"&#128512; &#xD800; &#99999999;", "&#128512; &#xD800; &#99999999;"}, // no Shift_JIS form
        {"&copy; &amp &; & ;", "&copy; &amp &; & ;"}, // unknown or unfinished
        {"AT&T&amp", "AT&T&amp"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHtmlEntities(c.written), c.read) << c.written;
}

std::string ResultsPage(const std::vector<std::string>& titles) {
    std::string page = "<html><body>\n<table>\n<tr><td><nobr>残り時間</nobr></td></tr>\n";
    int id = 1;
    for (const std::string& title : titles)
        page += "<tr><td><a href=\"http://page.vanto.test/jp/auction/x" + std::to_string(id++) + "\">" + title +
                "</a></td>\n<td align=right><b>1,000 円</b></td><td align=center><b>3</b></td>"
                "<td align=right>2日</td></tr>\n";
    return page + "</table>\n<p>前の50件 | 次の50件</p></body></html>\n";
}

TEST(HtmlEntities, ListingsShowTitlesAsTextAndBlackTitlesMatchEitherWay) {
    test::ListingHarness h;
    const std::string object = "/search/auc?alocale=0jp&acc=jp&p=x";
    h.server.SetPage("search.vanto.test", object,
                     test::SjisToEucJp(ResultsPage({"時計 &amp; 箱 &#12354;", "古い &quot;壺&quot;",
                                                    "新しい &quot;壺&quot;", "残す &lt;A&gt;"})));
    // One entry as an older Kelo wrote it, one as the user reads the title.
    test::WriteFileBytes(h.work / "black.lst", "古い &quot;壺&quot;\n新しい \"壺\"\n");
    Blacklist blacklist;
    blacklist.Load(h.work / "black.lst");

    EXPECT_EQ(LoadListingPages(h.ports(), blacklist, "http://search.vanto.test" + object, LISTING_SEARCH), 1);
    EXPECT_EQ(h.Titles(), (std::vector<std::string>{"時計 & 箱 あ", "残す <A>"}));
    EXPECT_EQ(h.progress.titles.at(1), "古い \"壺\"");
}

} // namespace
} // namespace kelo
