#pragma once
// The cookie store that the fetch, the browser pane and the terminal front end
// share: one Netscape-format file (CookieFilePath). The browser pane copies
// the file's cookies into its engine and every cookie its engine sets into the
// file, so that signing in on either side signs in both.

#include <cstdint>
#include <string>
#include <vector>

namespace kelo {

struct SharedCookie {
    std::string domain;        // ".vanto.test" matches sub-domains too
    bool includeSubdomains = false;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    std::int64_t expires = 0;  // seconds since the epoch; 0 for a session cookie
    std::string name;
    std::string value;
};

// Every cookie in the shared store, expired ones left out. A missing or
// unreadable file is an empty store.
std::vector<SharedCookie> ReadSharedCookies();
// Adds a cookie, replacing one of the same domain, path and name; a cookie
// whose expiry lies in the past removes that one instead. The file is
// replaced whole and stays readable by its owner only, and the fetch sees the
// change at its next request. False when the file could not be written.
bool StoreSharedCookie(const SharedCookie& cookie);

} // namespace kelo
