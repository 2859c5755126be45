/*
 * Retries FetchPage until it succeeds, is cancelled, or the user answers anything but Retry.
 */
#include "net/FetchWithRetry.h"

#include "base/MessageBox.h"
#include "net/FetchWait.h"
#include "net/PageFetch.h"

namespace kelo {

bool FetchPageWithRetry(std::string_view server, std::string_view object, std::string& page,
                        std::string_view failureMessage) {
    for (;;) {
        if (FetchPage(server, object, page))
            return true;
        // A cancelled fetch returns at once, without showing the message box.
        if (FetchWasCancelled())
            return false;
        if (ShowMessageBox(failureMessage, MessageIcon::Exclamation, MessageButtons::AbortRetryIgnore) !=
            MessageAnswer::Retry)
            return false;
    }
}

} // namespace kelo
