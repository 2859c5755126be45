// The bid exchange against a loopback site whose pages carry the site's form
// and result markers: the requests it sends, the dialogs it shows, the dump
// files, every failure, the encoding of the values and the checked amounts.

#include "ItemFakes.h"
#include "RecordingFetchWait.h"
#include "base/NetworkOperation.h"
#include "item/BidEntryCheck.h"
#include "item/BidExchange.h"
#include "item/ItemCommands.h"
#include "item/ItemSummary.h"
#include "net/WorkingFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>

namespace kelo {
namespace {

using test::ItemHarness;
using test::QueryField;
using Answer = test::ScriptedBidPlaceDialog::Answer;

// Every page, responder and recorded request is keyed by this host, and ITEM_URL points at the
// same host, so the exchange's first fetch lands on the /jp/auction/x123 page that ServeSite
// installs.
constexpr const char* HOST = "page3.vanto.test";
constexpr const char* ITEM_URL = "http://page3.vanto.test/jp/auction/x123";

// The form's hidden fields, with mixed-case NAME/VALUE and both quoted and bare values, are
// expected to reappear in page order in the preview query, followed by Bid and passwd. The page is
// served converted with SjisToEucJp, yet the DUMP_GETDATA file must equal this text.
const std::string ITEM_PAGE = "<html><body>\n<p>古い時計</p>\n"
                              "<form action=\"http://page3.vanto.test/jp/show/bidpreview?\" method=get>\n"
                              "<input type=hidden NAME=ItemID VALUE=x123>\n"
                              "<input type=hidden name=itemStyles VALUE=\"0\">\n"
                              "<input type=hidden name=sellerNegative VALUE=0>\n"
                              "<input type=hidden name=login value=demo>\n"
                              "<input type=hidden name=cc VALUE=jp>\n"
                              "<input type=hidden name=Quantity value=1>\n"
                              "<input type=hidden name=\"bidType\" value=\"auto\">\n"
                              "<input type=submit value=\"入札\"></form>\n</body></html>\n";

// The table rows feed the title, current price and highest-bid lines of the Confirm dialog, and
// the title's inner <b> tags are dropped to give 古い時計. The token a holds +, / and =, so the tests
// can check that it comes back unchanged through QueryField.
const std::string CONFIRMATION_PAGE =
    "<html><body>\n<form action=\"http://page3.vanto.test/jp/config/placebid\" method=get>\n<table>\n"
    "<TR><TD><font>商品タイトル：</font></TD><TD><a "
    "href=\"/jp/auction/x123\"><font>古い<b>時計</b></font></A></TD></TR>\n"
    "<TR><TD><font>現在の価格：</font></TD><TD><font color=000000>1,500 円</font></TD></TR>\n"
    "<TR><TD><font>あなたの最高入札額：</font></TD><TD nowrap><font color=000000>2,000 円 </font></TD></TR>\n"
    "</table>\n"
    "<input type=hidden name=itemStyles value=\"0\">\n"
    "<input type=hidden NAME=ItemID VALUE=x123>\n"
    "<input type=hidden name=login value=\"demo\">\n"
    "<input type=hidden name=cc VALUE=jp>\n"
    "<input type=hidden name=Quantity value=1>\n"
    "<input type=hidden name=bidType value=auto>\n"
    "<input type=hidden NAME=a value=\"tok+0/=\">\n"
    "<input type=submit value=\"入札\"></form>\n</body></html>\n";

// The returned page's form sends the next bid to path with token. The needed amount is offered in
// the Rebid dialog without its comma or unit, so "2,100" is offered as "2100".
// OutbidTwiceThenHighest passes one current value that already carries 円.
std::string RebidPage(const std::string& path, const std::string& token, const std::string& needed,
                      const std::string& current) {
    return "<html><body>\n<big><font ><b>Vanto!オークション - 再入札</b></font></big>\n"
           "<table><tr><td><FORM action=\"http://page3.vanto.test" +
           path +
           "\" method=GET>\n"
           "<input type=hidden NAME=a value=" +
           token +
           ">\n<table>\n"
           "<TR><TD><font>最高入札額にするための額：</font></TD><TD><font color=000000>" +
           needed +
           " 円</font></TD></TR>\n"
           "<TR><TD><font>あなたの現在の入札額：</font></TD><TD><font color=000000>" +
           current +
           "</font></TD></TR>\n</table>\n<input type=text "
           "name=Bid></form></td></tr></table>\n</body></html>\n";
}

// This page is the answer the exchange takes as its end; the wrong-password page that follows is
// of neither kind and drives the 09A001 failure.
const std::string HIGHEST_PAGE =
    "<html><body>\n<b>あなたの入札額が現在の最高値です。<br>\n</b></body></html>\n";
const std::string WRONG_PASSWORD_PAGE = "<html><body>\n<b>パスワードが正しくありません。</b></body></html>\n";

// This is the exact message expected when a bid answer cannot be read;
// AnswerOfNeitherKindIsDumpedAndReported then reads back the dump file it names.
const std::string ERROR_09A001 =
    "入札結果情報の解析に失敗しました(09A001)\n深刻なｴﾗｰなので、ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘにある "
    "ERR_09A001.TXT を開発者に送信して下さい.";

// Each test gets its own harness, scripted dialog and answer queue, and the site is installed
// before the test body runs.
class BidExchangeTest : public ::testing::Test {
protected:
    BidExchangeTest() { ServeSite(); }

    // FetchFailuresEndTheExchange calls this again before each case, so that the breakage set up
    // by one case is gone before the next case breaks another part.
    void ServeSite() {
        h.server.SetPage(HOST, "/jp/auction/x123", test::SjisToEucJp(ITEM_PAGE));
        h.server.SetResponder(HOST, "/jp/show/bidpreview", [](const test::PageServer::Request&) {
            return test::PageServer::Reply{200, test::SjisToEucJp(CONFIRMATION_PAGE), {}};
        });
        // Bid answers, first to last, wherever the latest form sent the bid.
        for (const char* path : {"/jp/config/placebid", "/jp/config/rebid1", "/jp/config/rebid2"})
            h.server.SetResponder(HOST, path, [this](const test::PageServer::Request&) {
                // An empty queue answers 404, and the "bid answer missing" case relies on that to
                // make the third request fail.
                if (bidAnswers.empty())
                    return test::PageServer::Reply{404, "", {}};
                // The page is copied before pop_front, because front() returns a reference that
                // pop_front invalidates.
                const std::string page = bidAnswers.front();
                bidAnswers.pop_front();
                return test::PageServer::Reply{200, test::SjisToEucJp(page), {}};
            });
    }

    // The defaults are amount 2000, one piece, password "secret" and comment よろしく. The tests
    // expect 1 once a dialog has ended the exchange and 0 after a failure or refused input.
    int Bid(int amount = 2000, int quantity = 1, const std::string& password = "secret") {
        return PlaceBid(ITEM_URL, amount, quantity, password, "よろしく", dialog);
    }
    std::vector<std::string> Targets() const { return h.server.Targets(HOST); }
    // rfind with position 0 is a prefix test, so only bid sends are kept and the item-page and
    // preview fetches drop out.
    std::vector<std::string> BidTargets() const {
        std::vector<std::string> bids;
        for (const std::string& target : Targets())
            if (target.rfind("/jp/config/", 0) == 0)
                bids.push_back(target);
        return bids;
    }

    ItemHarness h;
    test::ScriptedBidPlaceDialog dialog;
    std::deque<std::string> bidAnswers;
};

TEST_F(BidExchangeTest, CancelAtTheConfirmationSendsNoBid) {
    // Dialogs use up the answers one per showing: the flag says go on or stop, and non-empty text
    // replaces the offered amount.
    dialog.answers = {{false, ""}};
    EXPECT_EQ(Bid(), 1);

    const std::vector<std::string> targets = Targets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], "/jp/auction/x123");
    // sellerNegative appears although the confirmation form lacks it, because the preview query is
    // built from the item page's form.
    EXPECT_EQ(targets[1], "/jp/show/bidpreview?ItemID=x123&itemStyles=0&sellerNegative=0&login=demo&cc=jp"
                          "&Quantity=1&bidType=auto&Bid=2000&passwd=secret");
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].mode, BidPlaceMode::Confirm);
    EXPECT_EQ(dialog.shown[0].message,
              "入札内容を確認し、5分以内に「入札」ﾎﾞﾀﾝを押してください。\n\n 古い時計\n\n"
              " オークションID    ：x123\n 現在の価格        ：1,500 円\n"
              " あなたの最高入札額：2,000 円\n 数量              ：1\n\n");
    // The item page goes to DUMP_GETDATA and the confirmation to DUMP_BIDDATA1. No bid answer
    // arrived, so DUMP_GETDATA2 must not exist.
    EXPECT_EQ(h.Dump(DUMP_GETDATA), ITEM_PAGE);
    EXPECT_EQ(h.Dump(DUMP_BIDDATA1), CONFIRMATION_PAGE);
    EXPECT_FALSE(test::FileExists(h.work / DUMP_GETDATA2));
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST_F(BidExchangeTest, OutbidTwiceThenHighest) {
    bidAnswers = {RebidPage("/jp/config/rebid1", "tok1", "2,100", "2,050"),
                  RebidPage("/jp/config/rebid2", "tok2", "2,700", "2,650 円"), HIGHEST_PAGE};
    // Confirm; accept the first offer (the amount the site needs, not the
    // outbid current bid); type a higher amount the second time; close the result.
    dialog.answers = {{true, ""}, {true, ""}, {true, "2800"}, {false, ""}};
    // Trace: placebid sends 2000 with token tok+0/=. rebid1 offers 2,100 and the user takes it, so
    // 2100 is sent. rebid2 offers 2,700 but the user types 2800. HIGHEST_PAGE is then shown and
    // closed.
    EXPECT_EQ(Bid(2000, 2), 1);

    const std::vector<std::string> bids = BidTargets();
    ASSERT_EQ(bids.size(), 3u);
    struct Expected {
        const char* path;
        const char* a;
        const char* amount;
    };
    // Each path includes the "?", so the prefix check also proves that the query starts right
    // after the form's address.
    const Expected expected[] = {{"/jp/config/placebid?", "tok+0/=", "2000"},
                                 {"/jp/config/rebid1?", "tok1", "2100"},
                                 {"/jp/config/rebid2?", "tok2", "2800"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bids[i].rfind(expected[i].path, 0), 0u) << bids[i];
        EXPECT_EQ(QueryField(bids[i], "a"), expected[i].a);
        EXPECT_EQ(QueryField(bids[i], "Bid"), expected[i].amount);
        EXPECT_EQ(QueryField(bids[i], "ItemID"), "x123");
        EXPECT_EQ(QueryField(bids[i], "login"), "demo");
        // The site's own quantity and the pieces the user asked for.
        EXPECT_EQ(QueryField(bids[i], "Quantity"), "1");
        EXPECT_EQ(QueryField(bids[i], "Partial"), "2");
        EXPECT_EQ(QueryField(bids[i], "comment"), "");
    }

    // The four dialogs are the confirmation, two re-bids and the result.
    ASSERT_EQ(dialog.shown.size(), 4u);
    EXPECT_EQ(dialog.shown[1].mode, BidPlaceMode::Rebid);
    EXPECT_EQ(dialog.shown[1].offered, "2100");
    EXPECT_EQ(dialog.shown[1].message, "自動入札であなたの入札価格を上回る入札が行われました。\nこの商品への"
                                       "再入札を行ってください。\n\n 古い時計\n\n"
                                       " オークションID          ：x123\n 最高入札額にするための額：2,100\n"
                                       " あなたの現在の入札額    ：2,050\n 数量                    ：2\n\n");
    // The second offer is the site's 2700 even though 2800 was then sent: the typed amount only
    // replaces what is sent.
    EXPECT_EQ(dialog.shown[2].offered, "2700");
    EXPECT_EQ(dialog.shown[3].mode, BidPlaceMode::Confirm);
    EXPECT_EQ(dialog.shown[3].message,
              "あなたの入札額が現在の最高値です。\n\n 古い時計\n\n オークションID          ：x123\n");
    // DUMP_GETDATA2 holds the last bid answer, here the result page.
    EXPECT_EQ(h.Dump(DUMP_GETDATA2), HIGHEST_PAGE);
    EXPECT_TRUE(h.messages.shown.empty());
}

// An answer that is neither a re-bid nor the result ends the exchange with 0. It is written both
// to the 09A001 dump and to DUMP_GETDATA2, and one OK-only message reports it.
TEST_F(BidExchangeTest, AnswerOfNeitherKindIsDumpedAndReported) {
    bidAnswers = {WRONG_PASSWORD_PAGE};
    dialog.answers = {{true, ""}};
    EXPECT_EQ(Bid(2000, 1, "wrong"), 0);
    EXPECT_EQ(h.Dump(DUMP_ERR_09A001), WRONG_PASSWORD_PAGE);
    EXPECT_EQ(h.Dump(DUMP_GETDATA2), WRONG_PASSWORD_PAGE);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, ERROR_09A001);
    EXPECT_EQ(h.messages.shown[0].buttons, MessageButtons::Ok);
}

TEST_F(BidExchangeTest, FetchFailuresEndTheExchange) {
    struct Case {
        const char* name;
        std::function<void()> breakSite;
        const char* message;
        std::size_t requests;
    };
    // The request counts trace how far each case gets: 1 when the item page fails, 2 when the
    // preview returns 500, and 3 when the empty answer queue makes placebid return 404.
    const Case cases[] = {
        {"item page missing", [this] { h.server.SetPage(HOST, "/jp/auction/x123", "", 404); },
         "htmlﾌｧｲﾙの取得に失敗しました(090001)", 1},
        // Without a form there is no address to confirm at: nothing more is sent.
        {"item page without a form",
         [this] { h.server.SetPage(HOST, "/jp/auction/x123", "<html><body>sold</body></html>\n"); },
         "htmlﾌｧｲﾙの取得に失敗しました(090002)", 1},
        {"confirmation missing",
         [this] {
             h.server.SetResponder(HOST, "/jp/show/bidpreview", [](const test::PageServer::Request&) {
                 return test::PageServer::Reply{500, "", {}};
             });
         },
         "htmlﾌｧｲﾙの取得に失敗しました(090002)", 2},
        {"bid answer missing", [] {}, "htmlﾌｧｲﾙの取得に失敗しました(090002)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a restored site, a cleared request list and no messages. A fresh
        // answer is set because the previous case used one up.
        ServeSite();
        h.server.ClearRequests();
        h.messages.shown.clear();
        c.breakSite();
        dialog.answers = {{true, ""}};
        EXPECT_EQ(Bid(), 0);
        EXPECT_EQ(Targets().size(), c.requests);
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_EQ(h.messages.shown[0].text, c.message);
        // Fetch failures offer Abort/Retry/Ignore, unlike the OK-only message for an unreadable
        // answer.
        EXPECT_EQ(h.messages.shown[0].buttons, MessageButtons::AbortRetryIgnore);
    }
}

// The user stops the bid itself on its way: the site may have taken it, so
// the user is told to look, not left to believe nothing was sent.
TEST_F(BidExchangeTest, StoppingTheBidOnItsWayWarnsThatItMayHaveArrived) {
    using namespace std::chrono_literals;
    // The server thread sets this when placebid is reached and the wait hook reads it on another
    // thread, hence the atomic.
    std::atomic<bool> arrived{false};
    h.server.SetResponder(HOST, "/jp/config/placebid", [&arrived](const test::PageServer::Request&) {
        arrived = true;
        // The delay keeps the reply outstanding long enough for the wait hook to see arrived and
        // cancel before any answer comes.
        std::this_thread::sleep_for(1500ms);
        return test::PageServer::Reply{200, test::SjisToEucJp(HIGHEST_PAGE), {}};
    });
    test::RecordingFetchWait wait;
    // The hook runs on each wait call and cancels only after the bid has reached the site, so what
    // is stopped is the bid itself, not an earlier fetch.
    wait.onCall = [&](int) {
        if (arrived)
            wait.Cancel();
    };
    dialog.answers = {{true, ""}};
    EXPECT_EQ(Bid(), 0);
    // Only one bid reached the site: cancelling does not resend it.
    EXPECT_EQ(BidTargets().size(), 1u);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text,
              "入札の送信を中止しました。入札がｻｲﾄに届いたかどうかは入札履歴で確かめて下さい。");
    EXPECT_EQ(h.messages.shown[0].buttons, MessageButtons::Ok);
}

TEST_F(BidExchangeTest, ValuesArriveAsTyped) {
    // "ソ" ends in the byte of "\"; "漢" is an ordinary two-byte character.
    const std::string password = "p&w=1%+# ソ漢ｱ";
    bidAnswers = {HIGHEST_PAGE};
    dialog.answers = {{true, ""}, {false, ""}};
    // The password holds query delimiters, a space, a number sign, and both full-width and
    // half-width katakana. Each must arrive as typed once converted to EUC-JP, with no raw space
    // or # in the target.
    EXPECT_EQ(Bid(2000, 1, password), 1);

    const std::vector<std::string> targets = Targets();
    ASSERT_EQ(targets.size(), 3u);
    // Both the preview and the bid send carry passwd and Bid.
    for (const std::string& target : {targets[1], targets[2]}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(QueryField(target, "passwd"), test::SjisToEucJp(password));
        EXPECT_EQ(QueryField(target, "Bid"), "2000");
        EXPECT_EQ(target.find(' '), std::string::npos);
        EXPECT_EQ(target.find('#'), std::string::npos);
    }
    // The bid send returns the confirmation's token unchanged.
    EXPECT_EQ(QueryField(targets[2], "a"), "tok+0/=");
}

TEST(BidEntryCheckTest, OnlyWholeNumbersAboveZero) {
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    const Case cases[] = {
        {"2000", true, 2000}, {" 15 ", true, 15}, {"007", true, 7},    {"2147483647", true, 2147483647},
        {"0", false, 0},      {"-5", false, 0},   {"12a", false, 0},   {"", false, 0},
        {"  ", false, 0},     {"1.5", false, 0},  {"1,500", false, 0}, {"2147483648", false, 0},
        {"１２", false, 0},   {"+3", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -1;
        // On every rejected text the value stays at -1, so a refused parse leaves its output
        // untouched. Surrounding spaces and leading zeros are accepted. Signs, fractions, commas,
        // full-width digits and values past 2147483647 are refused.
        EXPECT_EQ(ParseBidNumber(c.text, value), c.accepted);
        EXPECT_EQ(value, c.accepted ? c.value : -1);
    }

    BidEntry entry;
    entry.amount = "1000";
    entry.quantity = "0";
    int amount = 0;
    int quantity = 0;
    std::string message;
    // Amount 1000 with quantity 0 fails on the quantity. Then with amount abc and the quantity
    // still 0, the amount message appears instead, so the amount is checked first.
    EXPECT_FALSE(CheckBidEntry(entry, amount, quantity, message));
    EXPECT_EQ(message, "個数は1以上の整数で入力して下さい。");
    entry.amount = "abc";
    EXPECT_FALSE(CheckBidEntry(entry, amount, quantity, message));
    EXPECT_EQ(message, "入札金額は1以上の整数で入力して下さい。");
    entry.amount = "1000";
    entry.quantity = "3";
    EXPECT_TRUE(CheckBidEntry(entry, amount, quantity, message));
    EXPECT_EQ(amount, 1000);
    EXPECT_EQ(quantity, 3);
}

TEST_F(BidExchangeTest, NoBidOfZeroLeavesTheProgram) {
    test::ScriptedBidDialog bidDialog;
    bidDialog.amount = "abc";
    OnBid(ITEM_URL, "古い時計", bidDialog, dialog);
    bidDialog.amount = "2000";
    bidDialog.quantity = "";
    OnBid(ITEM_URL, "古い時計", bidDialog, dialog);
    // Refused entries never reach the network or the confirmation dialog. The four attempts leave
    // exactly one message each, in order.
    EXPECT_EQ(PlaceBid(ITEM_URL, 0, 1, "secret", "", dialog), 0);
    EXPECT_EQ(PlaceBid(ITEM_URL, 100, -1, "secret", "", dialog), 0);
    EXPECT_TRUE(Targets().empty());
    EXPECT_TRUE(dialog.shown.empty());
    const std::vector<std::string> expected = {
        "入札金額は1以上の整数で入力して下さい。", "個数は1以上の整数で入力して下さい。",
        "入札金額は1以上の整数で入力して下さい。", "個数は1以上の整数で入力して下さい。"};
    EXPECT_EQ(h.MessageTexts(), expected);

    // A re-bid amount that is no whole number is refused and asked for again.
    bidAnswers = {RebidPage("/jp/config/rebid1", "tok1", "2,100", "2,050")};
    // Confirm, type 0 at the re-bid, then cancel. The 0 is refused and the Rebid dialog shows a
    // second time as the third dialog, so only the first bid was sent.
    dialog.answers = {{true, ""}, {true, "0"}, {false, ""}};
    h.messages.shown.clear();
    EXPECT_EQ(Bid(), 1);
    EXPECT_EQ(BidTargets().size(), 1u);
    ASSERT_EQ(dialog.shown.size(), 3u);
    EXPECT_EQ(dialog.shown[2].mode, BidPlaceMode::Rebid);
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{"入札金額は1以上の整数で入力して下さい。"});
}

TEST_F(BidExchangeTest, BidCommandOffersAFreshDialogAndPassesItOn) {
    test::ScriptedBidDialog bidDialog;
    // With bid false the dialog is offered and dismissed without sending. The empty URL offers no
    // dialog at all, so only one offer is recorded.
    bidDialog.bid = false;
    OnBid(ITEM_URL, "古い時計", bidDialog, dialog);
    OnBid("", "古い時計", bidDialog, dialog);
    ASSERT_EQ(bidDialog.offered.size(), 1u);
    EXPECT_EQ(bidDialog.offered[0].title, "古い時計");
    EXPECT_EQ(bidDialog.offered[0].quantity, "1");
    EXPECT_EQ(bidDialog.offered[0].amount + bidDialog.offered[0].password + bidDialog.offered[0].comment, "");
    EXPECT_TRUE(Targets().empty());

    bidDialog.bid = true;
    bidDialog.amount = "2500";
    bidDialog.quantity = "2";
    bidDialog.password = "pw";
    bidDialog.comment = "よろしく";
    dialog.answers = {{false, ""}};
    OnBid(ITEM_URL, "古い時計", bidDialog, dialog);
    ASSERT_EQ(Targets().size(), 2u);
    EXPECT_EQ(QueryField(Targets()[1], "Bid"), "2500");
    EXPECT_EQ(QueryField(Targets()[1], "passwd"), "pw");
    // The third OnBid's dialog starts empty again, even though the previous send used amount 2500.
    EXPECT_EQ(bidDialog.offered[1].amount, "");
}

TEST_F(BidExchangeTest, BidWhileAnotherOperationRunsIsRefusedBeforeTheDialog) {
    test::ScriptedBidDialog bidDialog;
    bidDialog.amount = "2000";
    {
        // While this operation is alive OnBid refuses before offering its dialog. It ends with the
        // block, which the later OnBid relies on.
        const NetworkOperation listing;
        OnBid(ITEM_URL, "古い時計", bidDialog, dialog);
    }
    EXPECT_TRUE(bidDialog.offered.empty());
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(h.MessageTexts(), std::vector<std::string>{"通信中です。実行中の処理が終わってから操作して下さい。"});

    // Once the other operation has ended the same command opens the dialog.
    bidDialog.bid = false;
    OnBid(ITEM_URL, "古い時計", bidDialog, dialog);
    EXPECT_EQ(bidDialog.offered.size(), 1u);
}

TEST_F(BidExchangeTest, SecondOperationWhileTheConfirmationIsOpenIsRefused) {
    test::RecordingButtonBar bar;
    std::string nested = "(not run)";
    // This runs while the bid dialog is open; the nested summary is refused with the busy message
    // and returns an empty string.
    dialog.onShow = [&] { nested = ShowItemSummaryUrl(ITEM_URL, bar); };
    bidAnswers = {HIGHEST_PAGE};
    dialog.answers = {{true, ""}, {false, ""}};
    EXPECT_EQ(Bid(), 1);
    EXPECT_EQ(nested, "");
    ASSERT_EQ(h.messages.shown.size(), 2u);
    EXPECT_EQ(h.messages.shown[0].text, "通信中です。実行中の処理が終わってから操作して下さい。");
    // The paused exchange went on with its own form.
    ASSERT_EQ(BidTargets().size(), 1u);
    // The bid still went out with the confirmation's own token, so the refused nested call did not
    // disturb the paused exchange.
    EXPECT_EQ(QueryField(BidTargets()[0], "a"), "tok+0/=");
}

} // namespace
} // namespace kelo
