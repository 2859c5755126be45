// A question for the seller, sent through the item's Q&A form.

#include "ItemFakes.h"
#include "item/ItemCommands.h"
#include "item/QuestionSending.h"
#include "net/SignInPage.h"

#include <gtest/gtest.h>

namespace kelo {
namespace {

using test::QueryField;

constexpr const char* ITEM_URL = "http://page3.vanto.test/jp/auction/x123";
constexpr const char* HOST = "page3.vanto.test";
constexpr const char* QANDA = "/jp/show/qanda?aID=x123";

// Builds a Q&A page with no questions yet. With withForm it adds a POST form to
// /jp/config/question carrying a hidden aID and a comment textarea. Like every page here, it is
// converted by SjisToEucJp before being served.
std::string QandAPage(bool withForm) {
    std::string page = "<html><body><TABLE><TR><TH><FONT SIZE=-1 color=000000>日時</FONT></TH></TR>\n"
                       "<TR><TD>質問はまだありません。</TD></TR></TABLE>\n";
    if (withForm)
        page += "<FORM METHOD=post ACTION=\"http://page3.vanto.test/jp/config/question\">\n"
                "<input type=hidden name=aID value=x123>\n<textarea name=comment></textarea>\n</FORM>\n";
    return test::SjisToEucJp(page + "<HR><SMALL>Copyright (C) 2026 Vanto<BR>\n</body></html>");
}

class QuestionSendingTest : public ::testing::Test {
protected:
    // Every question post, whatever it carries, gets this text, converted, with status 200.
    void Answer(const std::string& sjis) {
        h.server.SetResponder(HOST, "/jp/config/question", [sjis](const test::PageServer::Request&) {
            return test::PageServer::Reply{200, test::SjisToEucJp(sjis), {}};
        });
    }
    // Keeps only targets that begin with the question path; rfind with position 0 checks only for
    // a prefix.
    std::vector<std::string> QuestionTargets() const {
        std::vector<std::string> sent;
        for (const std::string& target : h.server.Targets(HOST))
            if (target.rfind("/jp/config/question", 0) == 0)
                sent.push_back(target);
        return sent;
    }

    test::ItemHarness h;
};

TEST_F(QuestionSendingTest, TheFormTakesTheQuestionAsTyped) {
    h.server.SetPage(HOST, QANDA, QandAPage(true));
    Answer("<b>質問を受け付けました。</b>");
    // The '&', '?', '%' and non-ASCII text must all survive encoding, so the decoded comment field
    // must equal the converted question.
    const std::string question = "箱と説明書 & 保証書はありますか? 100%";
    // On success SendQuestion returns the item's Q&A page URL, built from its host and aID.
    EXPECT_EQ(SendQuestion(ITEM_URL, question), std::string("http://page3.vanto.test") + QANDA);
    const std::vector<std::string> sent = QuestionTargets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QueryField(sent[0], "aID"), "x123");
    EXPECT_EQ(QueryField(sent[0], "comment"), test::SjisToEucJp(question));
    EXPECT_TRUE(h.messages.shown.empty());

    // The command shows the Q&A page as the current page afterwards.
    test::RecordingButtonBar bar;
    test::FakeBrowser browser;
    bar.SetCurrentItem(ITEM_URL, "古い時計");
    // AskQuestion sends the same question and then makes the Q&A page current in SUMMARY_QANDA
    // mode, showing it once in the browser.
    EXPECT_TRUE(AskQuestion(ITEM_URL, question, bar, browser));
    EXPECT_EQ(bar.CurrentPageUrl(), std::string("http://page3.vanto.test") + QANDA);
    EXPECT_EQ(bar.CurrentPageMode(), SUMMARY_QANDA);
    EXPECT_EQ(browser.shown.size(), 1u);
    EXPECT_TRUE(h.messages.shown.empty());
}

// Each case lists the message expected (none when empty), whether sign-in is flagged and how many
// posts reached the site. A foreign site or a page without a form stops before any post. A refusal
// page or a sign-in form comes back after one post.
TEST_F(QuestionSendingTest, FailuresAreToldAndTheSignInIsNoted) {
    struct Case {
        const char* name;
        const char* itemUrl;
        bool form;
        std::string answer;
        std::string message; // empty: none
        bool signIn;
        std::size_t sent;
    } cases[] = {
        {"not on the primary site", "http://www.sorel.test/item/s1.html", true, "", "この商品には質問できません(0C0001)",
         false, 0},
        {"no form on the page", ITEM_URL, false, "", "htmlﾌｧｲﾙの解析に失敗しました(0C0004)", false, 0},
        {"the site's refusal", ITEM_URL, true, "<p>質問を入力してください。</p>", "質問の送信に失敗しました(0C0005)", false, 1},
        {"nobody signed in", ITEM_URL, true,
         "<form method=get action=\"http://login.vanto.test/jp/signin/auth\"><input name=login></form>", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.server.ClearRequests();
        h.messages.shown.clear();
        // Clears any sign-in flag an earlier case left, so the check below sees only this case's.
        TakeSignInRequired();
        h.server.SetPage(HOST, QANDA, QandAPage(c.form));
        Answer(c.answer);
        EXPECT_EQ(SendQuestion(c.itemUrl, "送料は？"), "");
        EXPECT_EQ(h.MessageTexts(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(TakeSignInRequired(), c.signIn);
        EXPECT_EQ(QuestionTargets().size(), c.sent);
    }
}

} // namespace
} // namespace kelo
