/*
 * Sends every message to one replaceable port. By default that port prints the text to standard
 * error and answers Ok, whatever buttons were asked for.
 */
#include "base/MessageBox.h"

#include <cstdio>

namespace kelo {
namespace {

class StandardErrorMessages : public MessageBoxPort {
public:
    MessageAnswer ShowMessage(std::string_view text, MessageIcon, MessageButtons) override {
        std::fprintf(stderr, "Kelo: %.*s\n", static_cast<int>(text.size()), text.data());
        // With this port a Yes/No question never answers Yes, so OfferSignIn never signs in.
        return MessageAnswer::Ok;
    }
};

StandardErrorMessages gStandardError;
MessageBoxPort* gPort = &gStandardError;

} // namespace

MessageAnswer ShowMessageBox(std::string_view text, MessageIcon icon, MessageButtons buttons) {
    return gPort->ShowMessage(text, icon, buttons);
}

void SetMessageBoxPort(MessageBoxPort& port) { gPort = &port; }
void ResetMessageBoxPort() { gPort = &gStandardError; }
MessageBoxPort& CurrentMessageBoxPort() { return *gPort; }

} // namespace kelo
