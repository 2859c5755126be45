#include "item/BidExchange.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "item/BidEntryCheck.h"
#include "item/BidPlaceDialog.h"
#include "item/FormValueEncoding.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SignInPage.h"
#include "net/SiteRequests.h"
#include "net/WorkingFiles.h"

#include <string>
#include <vector>

namespace kelo {
namespace {

constexpr std::string_view REBID_HEADING = "<big><font ><b>Vanto!オークション - 再入札</b></font></big>";
constexpr std::string_view HIGHEST_BID_SENTENCE = "<b>あなたの入札額が現在の最高値です。<br>";

// The form of a page: from its start marker (included) to the first end
// marker after it (not included); empty when either is missing.
std::string FormText(std::string_view page, std::string_view start, std::string_view end) {
    const long begin = FindMarker(page, start, 0);
    const long finish = begin < 0 ? -1 : FindMarker(page, end, begin);
    if (finish < 0)
        return {};
    return std::string(
        page.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(finish - begin)));
}

// CopyBetween into a buffer as large as the text, so that no value is ever
// cut short (a shortened "a" token would make the site refuse the bid).
// Returns the offset for the next search of a chain; field untouched on -1.
long CutField(std::string_view text, std::string_view start, std::string_view end, std::string& field,
              long from) {
    std::vector<char> buffer(text.size() + 1, '\0');
    const long next = CopyBetween(text, start, end, buffer.data(), buffer.size(), from);
    if (next >= 0)
        field = buffer.data();
    return next;
}

std::string Formatted(const char* format, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    for (const char* at = format; *at != '\0'; ++at) {
        if (at[0] == '%' && at[1] == 's' && value != values.end()) {
            out += *value++;
            ++at;
        } else {
            out += *at;
        }
    }
    return out;
}

// The amount offered for the re-bid: the site's figure with its commas
// removed and only the number kept, so that a unit written after it (" 円")
// does not make the dialog refuse the very amount it offers.
std::string OfferedAmount(std::string_view figure) {
    std::string digits;
    for (char c : figure) {
        if (c == ',' || (c == ' ' && digits.empty()))
            continue;
        if (c < '0' || c > '9')
            break;
        digits += c;
    }
    return digits;
}

MessageAnswer ShowFetchFailure(const char* message) {
    return ShowMessageBox(message, MessageIcon::Exclamation, MessageButtons::AbortRetryIgnore);
}

} // namespace

// One bid exchange: the form fields and texts read so far, for this exchange
// only, and the step it has reached.
class BidExchangeSteps {
public:
    using Stage = SteppedBidExchange::Stage;

    BidExchangeSteps(std::string itemUrl, int amount, int quantity, std::string_view password,
                     BidPlaceDialog& dialog)
        : itemUrl_(std::move(itemUrl)), amount_(amount), quantity_(quantity), password_(password),
          dialog_(dialog) {}

    Stage CurrentStage() const { return stage_; }
    int Result() const { return result_; }
    const ItemPageState& ItemPage() const { return itemPage_; }
    bool BidSent() const { return bidSent_; }
    bool SignInAsked() const { return signInAsked_; }

    std::string NextRequest() const {
        switch (stage_) {
        case Stage::ItemPage: return itemUrl_;
        case Stage::Confirmation: return ConfirmationRequest();
        case Stage::Bid: return BidRequest();
        case Stage::Ended: break;
        }
        return {};
    }

    void TakeAnswer(bool fetched, bool cancelled, std::string page) {
        if (stage_ == Stage::Ended)
            return;
        if (!fetched) {
            // The user's own stop is no failure to report, except that a
            // bid stopped on its way may still have reached the site.
            if (stage_ == Stage::Bid && cancelled) {
                ShowMessageBox("入札の送信を中止しました。入札がｻｲﾄに届いたかどうかは入札履歴で確かめて下さい。",
                               MessageIcon::Exclamation, MessageButtons::Ok);
            } else if (!cancelled &&
                       ShowFetchFailure(stage_ == Stage::ItemPage ? "htmlﾌｧｲﾙの取得に失敗しました(090001)"
                                                                  : "htmlﾌｧｲﾙの取得に失敗しました(090002)") ==
                           MessageAnswer::Retry) {
                // The same step is asked for once more.
                return;
            }
            if (stage_ == Stage::Bid)
                bidSent_ = true;
            End(0);
            return;
        }
        ConvertEucToSjis(page);
        switch (stage_) {
        case Stage::ItemPage:
            ReadItemForm(page);
            stage_ = Stage::Confirmation;
            break;
        case Stage::Confirmation: {
            // Without a member the site asks for a sign-in, not for a confirmation.
            if (IsSignInPage(page)) {
                WriteDumpFile(DUMP_BIDDATA1, page);
                EndAtSignIn();
                break;
            }
            ReadConfirmation(page);
            std::string unused;
            if (dialog_.ShowBidPlace(BidPlaceMode::Confirm, ConfirmMessage(), unused))
                stage_ = Stage::Bid;
            else
                End(1);
            break;
        }
        case Stage::Bid:
            bidSent_ = true;
            TakeBidAnswer(page);
            break;
        case Stage::Ended: break;
        }
    }

private:
    void End(int result) {
        stage_ = Stage::Ended;
        result_ = result;
    }

    // The site answered with its sign-in page: nobody is signed in.
    void EndAtSignIn() {
        NoteSignInRequired();
        signInAsked_ = true;
        End(0);
    }

    void TakeBidAnswer(const std::string& answer) {
        WriteDumpFile(DUMP_GETDATA2, answer);
        if (FindMarker(answer, REBID_HEADING, 0) >= 0) {
            if (!AskRebid(answer))
                End(1);
        } else if (FindMarker(answer, HIGHEST_BID_SENTENCE, 0) >= 0) {
            std::string unused;
            dialog_.ShowBidPlace(BidPlaceMode::Confirm, HighestMessage(), unused);
            End(1);
        } else if (IsSignInPage(answer)) {
            // The session ended on the way: the command offers to sign in.
            EndAtSignIn();
        } else {
            WriteDumpFile(DUMP_ERR_09A001, answer);
            ShowMessageBox("入札結果情報の解析に失敗しました(09A001)\n深刻なｴﾗｰなので、ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘにある "
                           "ERR_09A001.TXT を開発者に送信して下さい.",
                           MessageIcon::Exclamation, MessageButtons::Ok);
            End(0);
        }
    }

    void ReadItemForm(const std::string& page) {
        WriteDumpFile(DUMP_GETDATA, page);
        itemPage_ = ReadItemPageState(page);
        const std::string form = FormText(page, "<form action=", "</form>");
        long at = CutField(form, "\"", "\"", action_, 0);
        at = CutField(form, "NAME=ItemID VALUE=", ">", itemId_, at);
        at = CutField(form, "itemStyles VALUE=\"", "\"", itemStyles_, at);
        at = CutField(form, "sellerNegative VALUE=", ">", sellerNegative_, at);
        at = CutField(form, "login value=", ">", login_, at);
        at = CutField(form, "cc VALUE=", ">", cc_, at);
        at = CutField(form, "Quantity value=", ">", siteQuantity_, at);
        CutField(form, "bidType\" value=\"", "\"", bidType_, at);
    }

    std::string ConfirmationRequest() const {
        return action_ + "ItemID=" + EncodeFormValue(itemId_) +
               "&itemStyles=" + EncodeFormValue(itemStyles_) +
               "&sellerNegative=" + EncodeFormValue(sellerNegative_) + "&login=" + EncodeFormValue(login_) +
               "&cc=" + EncodeFormValue(cc_) + "&Quantity=" + EncodeFormValue(siteQuantity_) +
               "&bidType=" + EncodeFormValue(bidType_) + "&Bid=" + std::to_string(amount_) +
               "&passwd=" + EncodeFormValue(password_);
    }

    std::string BidRequest() const {
        return action_ + "?ItemID=" + EncodeFormValue(itemId_) +
               "&itemStyles=" + EncodeFormValue(itemStyles_) + "&login=" + EncodeFormValue(login_) +
               "&cc=" + EncodeFormValue(cc_) + "&Quantity=" + EncodeFormValue(siteQuantity_) +
               "&bidType=" + EncodeFormValue(bidType_) + "&Bid=" + std::to_string(amount_) +
               "&passwd=" + EncodeFormValue(password_) + "&a=" + EncodeFormValue(a_) +
               "&Partial=" + EncodeFormValue(partial_) + "&comment=";
    }

    void ReadConfirmation(const std::string& page) {
        WriteDumpFile(DUMP_BIDDATA1, page);
        action_.clear();
        itemId_.clear();
        itemStyles_.clear();
        sellerNegative_.clear();
        login_.clear();
        cc_.clear();
        siteQuantity_.clear();
        bidType_.clear();
        a_.clear();

        const std::string form = FormText(page, "<form action=", "</form>");
        long at = CutField(form, "\"", "\"", action_, 0);
        // The site's form carries its own quantity; the pieces the user asked
        // for travel as Partial.
        partial_ = std::to_string(quantity_);
        at = CutField(form, "itemStyles value=\"", "\"", itemStyles_, at);
        at = CutField(form, "NAME=ItemID VALUE=", ">", itemId_, at);
        at = CutField(form, "login value=\"", "\">", login_, at);
        at = CutField(form, "cc VALUE=", ">", cc_, at);
        at = CutField(form, "Quantity value=", ">", siteQuantity_, at);
        at = CutField(form, "bidType value=", ">", bidType_, at);
        CutField(form, "NAME=a value=\"", "\">", a_, at);

        std::string rawTitle;
        CutField(form, "商品タイトル：</font></TD><TD>", "</font></A></TD></TR>", rawTitle, 0);
        CutField(form, "現在の価格：</font></TD><TD><font color=000000>", "</font>", currentPrice_, 0);
        CutField(form, "あなたの最高入札額：</font></TD><TD nowrap><font color=000000>", " </font>",
                 highestBid_, 0);
        title_.clear();
        StripMarkup(rawTitle, title_, false);
    }

    std::string ConfirmMessage() const {
        return Formatted("入札内容を確認し、5分以内に「入札」ﾎﾞﾀﾝを押してください。\n\n %s\n\n"
                         " オークションID    ：%s\n 現在の価格        ：%s\n"
                         " あなたの最高入札額：%s\n 数量              ：%s\n\n",
                         {title_, itemId_, currentPrice_, highestBid_, partial_});
    }

    std::string HighestMessage() const {
        return Formatted("あなたの入札額が現在の最高値です。\n\n %s\n\n オークションID          ：%s\n",
                         {title_, itemId_});
    }

    // The site's figures of a re-bid page, first from its form and else from
    // the whole answer, wherever the site puts its table.
    static void CutFigure(std::string_view form, std::string_view answer, std::string_view start,
                          std::string_view end, std::string& figure) {
        if (CutField(form, start, end, figure, 0) < 0)
            CutField(answer, start, end, figure, 0);
    }

    // Reads the re-bid form and asks for the new amount; true when the user
    // bids again, with the amount, action and "a" of this page.
    bool AskRebid(std::string_view answer) {
        action_.clear();
        a_.clear();
        std::string needed;
        std::string currentBid;
        const std::string form = FormText(answer, "<FORM action=", "</form></td>");
        const long at = CutField(form, "\"", "\" method=GET>", action_, 0);
        CutField(form, "NAME=a value=", ">", a_, at);
        CutFigure(form, answer, "最高入札額にするための額：</font></TD><TD><font color=000000>",
                  " 円</font></TD></TR>", needed);
        CutFigure(form, answer, "あなたの現在の入札額：</font></TD><TD><font color=000000>",
                  "</font></TD></TR>", currentBid);
        const std::string message = Formatted(
            "自動入札であなたの入札価格を上回る入札が行われました。\nこの商品への再入札を行ってください。\n\n"
            " %s\n\n オークションID          ：%s\n 最高入札額にするための額：%s\n"
            " あなたの現在の入札額    ：%s\n 数量                    ：%s\n\n",
            {title_, itemId_, needed, currentBid, partial_});
        // The member's current bid has just been outbid and would only be
        // refused again; what the site needs to lead is the useful offer.
        std::string amount = OfferedAmount(needed);
        for (;;) {
            if (!dialog_.ShowBidPlace(BidPlaceMode::Rebid, message, amount))
                return false;
            std::string refusal;
            if (CheckRebidAmount(amount, amount_, refusal))
                return true;
            ShowMessageBox(refusal, MessageIcon::Exclamation, MessageButtons::Ok);
        }
    }

    std::string itemUrl_;
    int amount_;
    int quantity_;
    std::string password_;
    BidPlaceDialog& dialog_;
    Stage stage_ = Stage::ItemPage;
    int result_ = 0;
    bool bidSent_ = false;
    bool signInAsked_ = false;
    ItemPageState itemPage_;

    std::string action_;
    std::string itemId_;
    std::string itemStyles_;
    std::string sellerNegative_;
    std::string login_;
    std::string cc_;
    std::string siteQuantity_;
    std::string bidType_;
    std::string a_;
    std::string partial_;
    std::string title_;
    std::string currentPrice_;
    std::string highestBid_;
};

SteppedBidExchange::SteppedBidExchange(std::string itemUrl, int amount, int quantity, std::string_view password,
                                       BidPlaceDialog& dialog)
    : steps_(std::make_unique<BidExchangeSteps>(std::move(itemUrl), amount, quantity, password, dialog)) {}
SteppedBidExchange::~SteppedBidExchange() = default;
SteppedBidExchange::Stage SteppedBidExchange::CurrentStage() const { return steps_->CurrentStage(); }
std::string SteppedBidExchange::NextRequest() const { return steps_->NextRequest(); }
void SteppedBidExchange::TakeAnswer(bool fetched, bool cancelled, std::string page) {
    steps_->TakeAnswer(fetched, cancelled, std::move(page));
}
int SteppedBidExchange::Result() const { return steps_->Result(); }
const ItemPageState& SteppedBidExchange::ItemPage() const { return steps_->ItemPage(); }
bool SteppedBidExchange::BidSent() const { return steps_->BidSent(); }
bool SteppedBidExchange::SignInAsked() const { return steps_->SignInAsked(); }

namespace {

bool NumbersAccepted(int amount, int quantity) {
    std::string refusal;
    if (CheckBidNumbers(amount, quantity, refusal))
        return true;
    ShowMessageBox(refusal, MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}

// Every step in turn, each one fetch, until the exchange ends.
int RunExchange(std::string_view itemUrl, int amount, int quantity, std::string_view password,
                BidPlaceDialog& dialog) {
    SteppedBidExchange exchange(std::string(itemUrl), amount, quantity, password, dialog);
    while (exchange.CurrentStage() != SteppedBidExchange::Stage::Ended) {
        std::string server;
        std::string object;
        std::string page;
        if (!ParseUrl(exchange.NextRequest(), server, object)) {
            exchange.TakeAnswer(false, false, {});
            continue;
        }
        const bool fetched = FetchPage(server, object, page);
        exchange.TakeAnswer(fetched, !fetched && FetchWasCancelled(), std::move(page));
    }
    return exchange.Result();
}

} // namespace

int PlaceScheduledBid(std::string_view itemUrl, int amount, int quantity, std::string_view password,
                      BidPlaceDialog& dialog) {
    if (!NumbersAccepted(amount, quantity))
        return 0;
    return RunExchange(itemUrl, amount, quantity, password, dialog);
}

int PlaceBid(std::string_view itemUrl, int amount, int quantity, std::string_view password,
             std::string_view /*comment: the site's bid form has no use for it*/, BidPlaceDialog& dialog) {
    if (!NumbersAccepted(amount, quantity))
        return 0;
    NetworkOperation operation;
    if (!operation.Started())
        return 0;
    return RunExchange(itemUrl, amount, quantity, password, dialog);
}

} // namespace kelo
