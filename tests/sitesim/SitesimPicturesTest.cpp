// Every picture the pages refer to is a real image of its type and size, an
// item's photo is its own, and the seller linked from an item page has a page.

#include "SiteTestSupport.h"

#include "SorelPages.h"
#include "VantoPages.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>

namespace sitesim::test {
namespace {

// One picture that a page asks for. Width and height let the test compare the tag's size with the
// decoded image.
struct PictureRef {
    std::string url;
    int width = 0; // as the page's tag asks; 0 when it does not say
    int height = 0;
};

// The number after name= in a tag, with or without quotes.
int TagNumber(const std::string& tag, const std::string& name)
{
    // The leading space keeps "width=" from matching inside another attribute name. Skipping the
    // name plus two characters lands just past the equals sign, so width="120" and width=120 both
    // give 120, and an absent attribute gives 0.
    size_t at = tag.find(" " + name + "=");
    if (at == std::string::npos)
        return 0;
    at += name.size() + 2;
    if (at < tag.size() && tag[at] == '"')
        ++at;
    return std::atoi(tag.c_str() + at);
}

// The pictures of a page, addresses made absolute against its host.
std::vector<PictureRef> Pictures(const std::string& page, const std::string& host)
{
    std::vector<PictureRef> pictures;
    for (size_t at = page.find("<img "); at != std::string::npos; at = page.find("<img ", at + 1)) {
        const std::string tag = page.substr(at, page.find('>', at) - at);
        size_t from = tag.find("src=\"");
        if (from == std::string::npos)
            continue;
        from += 5;
        std::string url = tag.substr(from, tag.find('"', from) - from);
        if (url.rfind("http://", 0) != 0)
            url = "http://" + host + url;
        pictures.push_back({url, TagNumber(tag, "width"), TagNumber(tag, "height")});
    }
    return pictures;
}

class SitesimPictures : public ::testing::Test {
protected:
    // One simulator serves every test in the suite, so a test that changes its state resets it
    // before it ends.
    static void SetUpTestSuite() { sites_ = new LocalSites(); }
    static void TearDownTestSuite()
    {
        delete sites_;
        sites_ = nullptr;
    }

    // A running auction with each of the list marks somewhere on its listing page.
    static AuctionItem RunningItem(size_t skip = 0)
    {
        // Counts only items that run for at least another hour, and skip passes over that many of
        // them. The item is copied out, so the lock is released before the caller fetches pages.
        std::lock_guard lock(sites_->Server().House().Mutex());
        for (const AuctionItem& item : sites_->Server().House().Current().Items())
            if (!item.HasEnded(std::time(nullptr) + 3600) && skip-- == 0)
                return item;
        throw std::runtime_error("no running item");
    }
    static SorelItem AnySorelItem()
    {
        std::lock_guard lock(sites_->Server().House().Mutex());
        return sites_->Server().House().Current().SorelItems().front();
    }

    static LocalSites* sites_;
};

LocalSites* SitesimPictures::sites_ = nullptr;

TEST_F(SitesimPictures, EveryPictureOfThePagesIsARealImageOfItsSize)
{
    const AuctionItem item = RunningItem();
    const SorelItem sorel = AnySorelItem();
    struct Source {
        std::string host, target;
    };
    const std::vector<Source> pages = {
        {"search.vanto.test", "/search/auc?p=%B4%C9%CD%FD00%C8%D6"}, // every mark, the logo, the counter
        {VantoPages::ItemHost(item), "/jp/auction/" + item.id},
        {"user.vanto.test", "/jp/show/rating?userID=" + item.seller},
        {"www.sorel.test", "/cat/" + std::to_string(sites_->Server().House().Current().SorelCategories()
                                                        [static_cast<size_t>(sorel.category)].number) + "/"},
        {"www.sorel.test", SorelPages::ItemPath(sorel)},
    };
    // Keyed by URL, so a picture that several pages share is fetched once; emplace keeps the first
    // tag's size.
    std::map<std::string, PictureRef> pictures;
    for (const Source& page : pages) {
        const Answer answer = sites_->Get(page.host, page.target);
        ASSERT_EQ(answer.status, 200) << page.host << page.target;
        for (const PictureRef& picture : Pictures(answer.body, page.host))
            pictures.emplace(picture.url, picture);
    }
    // Each kind of picture must appear at least once among the collected addresses, so the checks
    // below cannot pass on an empty set.
    for (const char* expected : {"camera.gif", "new.gif", "escrow.gif", "hot.gif", "logo.gif", "_1.jpg",
                                 "/img/thumb/", "/img/photo/", "count.vanto.test"}) {
        bool found = false;
        for (const auto& [url, picture] : pictures)
            found |= url.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << expected;
    }

    for (const auto& [url, picture] : pictures) {
        const Answer answer = sites_->GetThroughProxy(url);
        ASSERT_EQ(answer.status, 200) << url;
        const std::string type = answer.Header("Content-Type");
        // The body's leading bytes, the PNG or JPEG file signature, must agree with the
        // Content-Type header.
        const bool png = answer.body.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
        const bool jpeg = answer.body.rfind("\xff\xd8\xff", 0) == 0;
        EXPECT_TRUE((png && type == "image/png") || (jpeg && type == "image/jpeg")) << url << " " << type;
        QImage image;
        // Qt must be able to decode the body; only then is its pixel size compared with the tag's.
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(answer.body))) << url;
        // The spacer pixel is stretched to whatever room it fills.
        if (picture.width > 0 && picture.height > 0 && url.find("/dot.gif") == std::string::npos)
            EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << url;
    }
}

TEST_F(SitesimPictures, EachItemHasAPhotoOfItsOwn)
{
    const AuctionItem first = RunningItem(0);
    const AuctionItem second = RunningItem(1);
    const auto photo = [](const std::string& id) {
        return sites_->GetThroughProxy("http://img.vanto.test/auc/" + id + "_1.jpg");
    };
    const Answer one = photo(first.id);
    ASSERT_EQ(one.status, 200);
    // A second fetch of the same photo gives the same bytes, while another item's photo gives
    // different ones.
    EXPECT_EQ(photo(first.id).body, one.body);
    EXPECT_NE(photo(second.id).body, one.body);
    // An unknown item id and unknown image files answer 404.
    EXPECT_EQ(photo("b000000000").status, 404);
    EXPECT_EQ(sites_->GetThroughProxy("http://img.vanto.test/i/nothing.gif").status, 404);
    EXPECT_EQ(sites_->GetThroughProxy("http://www.sorel.test/img/thumb/nothing.jpg").status, 404);

    // A fault for every request leaves the pictures alone.
    sites_->Control("/fault?kind=404&match=&count=0");
    EXPECT_EQ(photo(first.id).status, 200);
    // Reset clears the fault, so the other tests on the shared simulator are unaffected.
    sites_->Control("/reset");
}

TEST_F(SitesimPictures, SellerPageListsTheSellersRunningAuctions)
{
    const AuctionItem item = RunningItem();
    const std::string page = sites_->VantoText("user.vanto.test", "/jp/show/rating?userID=" + item.seller);
    ASSERT_FALSE(page.empty());
    // The rating the page shows is 13 times the length of the seller's name, so a seller named
    // "abc" shows 39.
    EXPECT_NE(page.find("<b>" + item.seller + "</b></font> さんの評価：<b>" + std::to_string(item.seller.size() * 13)),
              std::string::npos);
    EXPECT_NE(page.find(VantoPages::ItemUrl(item)), std::string::npos);
    // An unknown user gets 404 rather than an empty page.
    EXPECT_EQ(sites_->Get("user.vanto.test", "/jp/show/rating?userID=nobody_here").status, 404);
}

} // namespace
} // namespace sitesim::test
