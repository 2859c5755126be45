#pragma once
// The Netscape cookie file behind the shared store, as both the fetch and the
// browser pane's side of the store read and replace it.

#include "net/SharedCookies.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelo {

// The file in use: the tuning's cookie file when one is set, else CookieFilePath().
std::string SharedCookieFile();

// One line of the file; false for comments, blank and malformed lines.
// "#HttpOnly_" before the domain marks an HTTP-only cookie, not a comment.
bool ParseCookieLine(std::string_view line, SharedCookie& cookie);
std::string CookieLine(const SharedCookie& cookie);
// A cookie the file can hold as one line without changing another's meaning.
bool CookieIsWritable(const SharedCookie& cookie);
bool SameCookie(const SharedCookie& a, const SharedCookie& b); // domain, path and name
bool CookieExpired(const SharedCookie& cookie, std::int64_t now);

// The file's cookies, expired ones left out; a missing file is none.
std::vector<SharedCookie> ReadCookieFile(const std::string& path);
// Under the file's lock: reads what the file holds now, puts each cookie of
// stored in place of its namesake (an expired one only removes it), drops
// each of removed, and replaces the file whole, readable by its owner only.
bool UpdateCookieFile(const std::string& path, const std::vector<SharedCookie>& stored,
                      const std::vector<SharedCookie>& removed);

} // namespace kelo
