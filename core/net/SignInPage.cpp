#include "net/SignInPage.h"

namespace kelo {
namespace {

// One user-interface thread reads the sites; the note lives until taken.
bool gSignInRequired = false;

} // namespace

bool IsSignInPage(std::string_view page) {
    // The form's action, closed by its quote: a link to the sign-in page is no form.
    for (std::size_t at = page.find(SIGNIN_FORM_OBJECT); at != std::string_view::npos;
         at = page.find(SIGNIN_FORM_OBJECT, at + 1))
        if (page.substr(at + SIGNIN_FORM_OBJECT.size(), 1) == "\"")
            return true;
    return false;
}

void NoteSignInRequired() { gSignInRequired = true; }

bool TakeSignInRequired() {
    const bool required = gSignInRequired;
    gSignInRequired = false;
    return required;
}

} // namespace kelo
