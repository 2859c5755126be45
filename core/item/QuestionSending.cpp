/*
 * Sends a question by reproducing the Q&A form. The item's Q&A page is fetched under a
 * NetworkOperation, the form's action and item field are cut from it, and a request carrying both
 * encoded values goes to that action. A sign-in answer is noted rather than reported, and only the
 * accepted marker counts as success, which returns the Q&A page URL.
 */
#include "item/QuestionSending.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "item/FormValueEncoding.h"
#include "item/ItemPageUrls.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SignInPage.h"
#include "net/SiteRequests.h"

namespace kelo {
namespace {

constexpr const char* MESSAGE_NO_QANDA = "この商品には質問できません(0C0001)";
constexpr const char* MESSAGE_FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(0C0002)";
constexpr const char* MESSAGE_FORM_MISSING = "htmlﾌｧｲﾙの解析に失敗しました(0C0004)";
constexpr const char* MESSAGE_REFUSED = "質問の送信に失敗しました(0C0005)";

// The Q&A page's question form: its address and the item field it carries.
constexpr std::string_view FORM_ACTION = "<FORM METHOD=post ACTION=\"";
constexpr std::string_view ITEM_FIELD = "name=aID value=";
// What the site answers a question it took with.
constexpr std::string_view ACCEPTED = "質問を受け付けました";

void Report(const char* message) { ShowMessageBox(message, MessageIcon::Exclamation, MessageButtons::Ok); }

// The page at url in Shift_JIS; false after a reported failure or the user's stop.
bool FetchSjis(std::string_view url, std::string& page) {
    std::string server;
    std::string object;
    if (!ParseUrl(url, server, object) || !FetchPage(server, object, page)) {
        // A stop by the user is not reported as a failure.
        if (!FetchWasCancelled())
            Report(MESSAGE_FETCH_FAILED);
        return false;
    }
    ConvertEucToSjis(page);
    return true;
}

} // namespace

std::string SendQuestion(std::string_view itemUrl, std::string_view question) {
    ItemPageUrls urls;
    // Failing here means the item has no Q&A address; it is reported before any network operation
    // starts.
    if (!BuildItemPageUrls(itemUrl, itemUrl, urls)) {
        Report(MESSAGE_NO_QANDA);
        return {};
    }
    NetworkOperation operation;
    if (!operation.Started())
        return {};
    std::string page;
    if (!FetchSjis(urls.questions, page))
        return {};
    const Extracted action = ExtractBetween(page, FORM_ACTION, "\"", 0);
    // Searched from the action's offset, so the item value is taken from after the form's action.
    const Extracted item = ExtractBetween(page, ITEM_FIELD, ">", action.offset);
    if (action.value.empty() || item.value.empty()) {
        Report(MESSAGE_FORM_MISSING);
        return {};
    }
    std::string answer;
    const std::string request =
        action.value + "?aID=" + EncodeFormValue(item.value) + "&comment=" + EncodeFormValue(question);
    if (!FetchSjis(request, answer))
        return {};
    // Checked before the accepted marker, so a sign-in answer is noted for a sign-in offer instead
    // of being reported as MESSAGE_REFUSED.
    if (IsSignInPage(answer)) {
        NoteSignInRequired();
        return {};
    }
    if (FindMarker(answer, ACCEPTED, 0) < 0) {
        Report(MESSAGE_REFUSED);
        return {};
    }
    return urls.questions;
}

} // namespace kelo
