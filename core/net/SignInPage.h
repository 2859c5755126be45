#pragma once
// A page of the primary site that needs a signed-in member is answered with
// the site's sign-in form when nobody is signed in. A reader that gets that
// form notes it, so that the command that ran the reader can offer to sign
// in instead of calling the page unreadable.

#include <string_view>

namespace kelo {

// The sign-in form's address, as the site's pages and the sign-in request use it.
inline constexpr std::string_view SIGNIN_FORM_OBJECT = "/jp/signin/auth";

// True for the sign-in form (the page text, in either encoding: the marker is ASCII).
bool IsSignInPage(std::string_view page);
// Marks that the latest reader got the sign-in form.
void NoteSignInRequired();
// True once after a reader noted it; the note is cleared.
bool TakeSignInRequired();

} // namespace kelo
