#pragma once
// Signing in from the window: with the ID and password of the options, the
// dialog asking for whichever is missing, through the same sign-in as
// "kelo-cli signin", so that every reader and the browser pane share the
// session.

#include "app/SignInDialog.h"

#include <string>

namespace kelo {

// True when the site took the member; member is then the ID signed in with.
bool SignInAsMember(SignInDialog& dialog, std::string& member);
// After the site answered with its sign-in form: asks whether to sign in now
// and does so. True when the member is signed in afterwards.
bool OfferSignIn(SignInDialog& dialog, std::string& member);

} // namespace kelo
