// A member's question to a seller: taken from the Q&A form (sent with GET as
// the client sends forms, or posted as a browser does), shown on the Q&A page
// at once and answered a few seconds later.

#include "SiteTestSupport.h"

#include "QuestionDesk.h"
#include "VantoPages.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace sitesim::test {
namespace {

class SitesimQuestions : public ::testing::Test {
protected:
    SitesimQuestions() : cookie_(sites_.SignIn("demo", "demo")) {
        std::lock_guard lock(sites_.Server().House().Mutex());
        const AuctionItem& item = sites_.Server().House().Current().Items().front();
        host_ = VantoPages::ItemHost(item);
        id_ = item.id;
    }

    std::string Ask(const std::string& utf8, const std::string& cookie) {
        return sites_.VantoText(host_, "/jp/config/question?aID=" + id_ + "&comment=" + FormEncode(Utf8ToEucJp(utf8)),
                                cookie);
    }
    std::string QandA() { return sites_.VantoText(host_, "/jp/show/qanda?aID=" + id_, cookie_); }

    LocalSites sites_;
    std::string cookie_;
    std::string host_;
    std::string id_;
};

TEST_F(SitesimQuestions, AQuestionIsShownThenAnswered)
{
    EXPECT_NE(Ask("送料はいくらですか？", cookie_).find(QuestionDesk::ACCEPTED_TEXT), std::string::npos);
    // Posted as the page's own form posts it.
    httplib::Client client("127.0.0.1", sites_.Port());
    const auto posted = client.Post("/jp/config/question", {{"Host", host_}, {"Cookie", cookie_}},
                                    "aID=" + id_ + "&comment=" + FormEncode(Utf8ToEucJp("箱はありますか")),
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    std::string postedText;
    ASSERT_TRUE(EucJpToUtf8(posted->body, postedText));
    EXPECT_NE(postedText.find(QuestionDesk::ACCEPTED_TEXT), std::string::npos);

    std::string page = QandA();
    EXPECT_NE(FindInOrder(page, {"送料はいくらですか？", QuestionDesk::NOT_ANSWERED, "箱はありますか",
                                 QuestionDesk::NOT_ANSWERED}),
              std::string::npos);
    // Answered once the seller's delay has passed, bounded by a few tries.
    for (int tries = 0; tries < 20 && page.find(QuestionDesk::NOT_ANSWERED) != std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(QuestionDesk::ANSWER_DELAY_MS / 5));
        page = QandA();
    }
    EXPECT_EQ(page.find(QuestionDesk::NOT_ANSWERED), std::string::npos);
    EXPECT_NE(page.find("「送料はいくらですか？」について"), std::string::npos);
}

TEST_F(SitesimQuestions, RefusedQuestions)
{
    // Nobody signed in: the sign-in form instead.
    EXPECT_NE(Ask("質問です", {}).find("/jp/signin/auth"), std::string::npos);
    // Nothing to ask, or more than the form takes: the site's error page.
    for (const std::string& question : {std::string("  "), std::string(201, 'a')}) {
        const std::string answer = Ask(question, cookie_);
        EXPECT_EQ(answer.find(QuestionDesk::ACCEPTED_TEXT), std::string::npos);
        EXPECT_NE(answer.find("質問"), std::string::npos);
    }
    const std::string page = QandA();
    EXPECT_EQ(page.find("質問です"), std::string::npos);
    EXPECT_EQ(page.find(QuestionDesk::NOT_ANSWERED), std::string::npos);
}

} // namespace
} // namespace sitesim::test
