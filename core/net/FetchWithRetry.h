#pragma once
// A page the user is waiting for. A fetch that failed is shown with the
// caller's message and the Abort/Retry/Ignore buttons; Retry fetches the page
// once more, as often as the user asks, and Abort and Ignore hand the failure
// back to the caller, which goes on as it does for any failure. The user's
// own stop is no failure: nothing is shown for it.

#include <string>
#include <string_view>

namespace kelo {

// True with the page as FetchPage gives it; false after the user gave up on
// it, or stopped it (FetchWasCancelled() then says so).
bool FetchPageWithRetry(std::string_view server, std::string_view object, std::string& page,
                        std::string_view failureMessage);

} // namespace kelo
