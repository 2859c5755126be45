// New auctions: listed on a control request, or one every few seconds as the
// clock advances; either shows in the listings at once.

#include "SiteTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace sitesim::test {
namespace {

SiteOptions Small(int listEverySeconds = 0)
{
    SiteOptions options;
    options.items = 300;
    options.listEverySeconds = listEverySeconds;
    return options;
}

size_t ItemCount(LocalSites& sites)
{
    std::lock_guard lock(sites.Server().House().Mutex());
    return sites.Server().House().Current().Items().size();
}

TEST(SitesimNewListings, AControlRequestListsAnAuctionTheSearchFindsAndResetTakesItAway)
{
    LocalSites sites(Small());
    // "新着の掛け軸" in UTF-8, percent-encoded as a test sends it.
    const Answer listed = sites.Get("control.sitesim.test", "/list?title=%E6%96%B0%E7%9D%80%E3%81%AE%E6%8E%9B%E3%81%91%E8%BB%B8&hours=2");
    ASSERT_EQ(listed.status, 200);
    const std::string id = listed.body.substr(0, listed.body.find('\n'));
    ASSERT_EQ(id.size(), 10u);
    EXPECT_EQ(id[0], 'b');

    // "掛け軸" in EUC-JP, as the client sends a keyword.
    const std::string results = sites.VantoText("search.vanto.test", "/search/auc?p=%B3%DD%A4%B1%BC%B4");
    EXPECT_NE(results.find(id), std::string::npos);
    EXPECT_NE(results.find("新着の掛け軸"), std::string::npos);
    {
        std::lock_guard lock(sites.Server().House().Mutex());
        const Catalogue& catalogue = sites.Server().House().Current();
        const AuctionItem& item = catalogue.Items()[static_cast<size_t>(catalogue.FindItem(id))];
        EXPECT_TRUE(item.markNew);
        EXPECT_EQ(item.endTime % 60, 0);
        EXPECT_NEAR(static_cast<double>(item.endTime - std::time(nullptr)), 2 * 3600.0, 120.0);
    }

    EXPECT_EQ(sites.Get("control.sitesim.test", "/list?hours=-1").status, 400);
    EXPECT_EQ(sites.Get("control.sitesim.test", "/list?hours=0").status, 400);
    sites.Control("/reset");
    EXPECT_EQ(ItemCount(sites), 300u);
}

TEST(SitesimNewListings, TheClockAdvancingListsOneAtEachInterval)
{
    LocalSites sites(Small(1));
    // The ticker lists one a second; give a loaded machine room.
    for (int wait = 0; wait < 100 && ItemCount(sites) < 302; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(ItemCount(sites), 302u);
    EXPECT_LE(ItemCount(sites), 310u);
}

} // namespace
} // namespace sitesim::test
