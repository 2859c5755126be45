#pragma once
// The dialog that asks for the member's ID and password when the options
// lack one of them.

#include <string>

namespace kelo {

class SignInDialog {
public:
    virtual ~SignInDialog() = default;
    // user and password come filled with what is known (Shift_JIS); true
    // when the user pressed OK with both filled in.
    virtual bool AskSignIn(std::string& user, std::string& password) = 0;
};

} // namespace kelo
