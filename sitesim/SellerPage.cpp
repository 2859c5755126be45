// The seller's page of Vanto, linked from every item page.

#include "VantoPages.h"

#include "TextCodec.h"

namespace sitesim {

Page VantoPages::Seller(const std::string& seller, const std::vector<const AuctionItem*>& running,
                        const std::string& member, std::time_t now)
{
    // Only this escaped name goes into the markup written here; Header is given the raw name.
    const std::string name = TextCodec::HtmlEscape(seller);
    // The rating the item pages show beside the seller's name.
    const std::string rating = std::to_string(seller.size() * 13);
    std::string out = Header(seller + " さんの評価", member);
    out += "<table border=0 cellspacing=0 cellpadding=6 width=\"100%\" bgcolor=\"#f4f4f4\"><tr><td>\n";
    out += "<font size=+1><b>" + name + "</b></font> さんの評価：<b>" + rating + "</b><br>\n";
    out += "<font size=-1>良い評価：" + rating + "　悪い評価：0</font>\n</td></tr></table>\n<br>\n";
    out += "<font size=-1><b>" + name + " さんのほかの出品（" + std::to_string(running.size()) + "件）</b></font>\n";
    out += "<table border=0 cellspacing=0 cellpadding=2 width=\"100%\">\n";
    // An empty list still gets one row so the table is not bare; the heading's count then reads 0.
    if (running.empty())
        out += "<tr><td><font size=-1>開催中のオークションはありません。</font></td></tr>\n";
    for (const AuctionItem* item : running)
        out += ListingRow(*item, now);
    out += "</table>\n";
    out += Footer(false);
    return Vanto(std::move(out), {});
}

} // namespace sitesim
