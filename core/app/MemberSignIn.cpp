/*
 * Signs the member in with the stored ID and password, asking the dialog only when one of them is
 * empty. OfferSignIn first puts a yes/no question and goes on only on Yes.
 */
#include "app/MemberSignIn.h"

#include "app/SignIn.h"
#include "base/MessageBox.h"
#include "base/SettingsTable.h"

namespace kelo {

bool SignInAsMember(SignInDialog& dialog, std::string& member) {
    std::string user = ReadStringSetting(Profile(), Setting::VantoId);
    std::string password = ReadStringSetting(Profile(), Setting::VantoPassword);
    // Cancelling the dialog ends here. The values it returns are used for this attempt only and
    // are not written back to the settings.
    if ((user.empty() || password.empty()) && !dialog.AskSignIn(user, password))
        return false;
    if (user.empty() || password.empty() || !SignIn(user, password))
        return false;
    member = user;
    return true;
}

bool OfferSignIn(SignInDialog& dialog, std::string& member) {
    const MessageAnswer answer =
        ShowMessageBox("このﾍﾟｰｼﾞを見るにはVanto!へのｻｲﾝｲﾝが必要です。ｻｲﾝｲﾝしますか?", MessageIcon::Question,
                       MessageButtons::YesNo);
    return answer == MessageAnswer::Yes && SignInAsMember(dialog, member);
}

} // namespace kelo
