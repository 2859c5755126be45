/*
 * Reads and writes the Netscape-format cookie file that the fetch and the browser pane share.
 * ParseCookieLine and CookieLine turn tab-separated lines into SharedCookie values and back.
 * SameCookie sets a cookie's identity: name, path (empty counts as "/") and domain compared
 * without case. ReadCookieFile keeps the last unexpired line for each identity. UpdateCookieFile
 * holds an exclusive lock on a sibling ".lock" file, reads the file again, applies the removals
 * and then the stored cookies, and replaces the whole file, so concurrent writers merge their
 * changes rather than overwrite each other.
 */
#include "net/SharedCookies.h"

#include "net/AtomicFile.h"
#include "net/CookieFile.h"
#include "net/PageFetch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo {
namespace {

// The prefix sits in front of the domain field, so ParseCookieLine must test for it before it
// drops lines that begin with '#'.
constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";
constexpr const char* FILE_HEADING = "# Netscape HTTP Cookie File\n"
                                     "# Shared by Kelo's fetch and its browser pane.\n\n";

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Splits on every tab and keeps empty fields: "a\t\tb" gives three fields with an empty middle
// one, and a line with no tab gives one field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos)
            return fields;
        from = tab + 1;
    }
}

// Accepts decimal digits only, with no sign. The bound is checked before each step, so value * 10
// + 9 can never pass INT64_MAX.
bool ParseExpiry(std::string_view text, std::int64_t& expires) {
    if (text.empty())
        return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10)
            return false;
        value = value * 10 + (c - '0');
    }
    expires = value;
    return true;
}

bool HasLineBreakOrTab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Two writers (the fetch and the pane, or two Kelo processes) each read,
// change and replace the file; the lock keeps one from undoing the other.
class FileLock {
public:
    // The lock is taken on a separate file, whose inode stays the same while the cookie file is
    // replaced by renaming. If the open fails, no lock is held and the update still goes ahead.
    explicit FileLock(const std::string& path) : fd_(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

} // namespace

std::string SharedCookieFile() {
    const std::string& tuned = CurrentFetchTuning().cookieFile;
    return tuned.empty() ? CookieFilePath() : tuned;
}

// Fails on a blank line, a comment, a field count other than 6 or 7, an empty domain or name, or a
// bad expiry, and leaves cookie untouched then. Example: "#HttpOnly_.x\tTRUE\t\tFALSE\t0\tsid"
// gives httpOnly true, path "/" and an empty value.
bool ParseCookieLine(std::string_view line, SharedCookie& cookie) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    SharedCookie parsed;
    if (line.substr(0, HTTP_ONLY_PREFIX.size()) == HTTP_ONLY_PREFIX) {
        parsed.httpOnly = true;
        line.remove_prefix(HTTP_ONLY_PREFIX.size());
    } else if (line.empty() || line.front() == '#') {
        return false;
    }
    const std::vector<std::string_view> fields = Fields(line);
    // A cookie without a value is written with its last tab or without it.
    if (fields.size() != 7 && fields.size() != 6)
        return false;
    if (fields[0].empty() || fields[5].empty() || !ParseExpiry(fields[4], parsed.expires))
        return false;
    parsed.domain = fields[0];
    parsed.includeSubdomains = fields[1] == "TRUE";
    parsed.path = fields[2].empty() ? "/" : std::string(fields[2]);
    parsed.secure = fields[3] == "TRUE";
    parsed.name = fields[5];
    if (fields.size() == 7)
        parsed.value = fields[6];
    cookie = std::move(parsed);
    return true;
}

std::string CookieLine(const SharedCookie& cookie) {
    std::string line = cookie.httpOnly ? std::string(HTTP_ONLY_PREFIX) : std::string();
    line += cookie.domain;
    line += cookie.includeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += cookie.path.empty() ? "/" : cookie.path;
    line += cookie.secure ? "\tTRUE\t" : "\tFALSE\t";
    // A negative expiry is written as 0, which CookieExpired reads as a cookie that never expires.
    line += std::to_string(cookie.expires < 0 ? 0 : cookie.expires);
    line += '\t';
    line += cookie.name;
    line += '\t';
    line += cookie.value;
    return line;
}

// A tab or a line break in a field would let one cookie write another (or
// a comment) into the file; the readers split on exactly those.
bool CookieIsWritable(const SharedCookie& cookie) {
    return !cookie.domain.empty() && cookie.domain.front() != '#' && !cookie.name.empty() &&
           !HasLineBreakOrTab(cookie.domain) && !HasLineBreakOrTab(cookie.path) && !HasLineBreakOrTab(cookie.name) &&
           !HasLineBreakOrTab(cookie.value);
}

// The value, the expiry and the flags play no part, so a newer copy of a cookie replaces the older
// one.
bool SameCookie(const SharedCookie& a, const SharedCookie& b) {
    const std::string& pathA = a.path.empty() ? std::string("/") : a.path;
    const std::string& pathB = b.path.empty() ? std::string("/") : b.path;
    return a.name == b.name && pathA == pathB && Lowered(a.domain) == Lowered(b.domain);
}

// An expiry of 0 means none. An expiry equal to now already counts as expired.
bool CookieExpired(const SharedCookie& cookie, std::int64_t now) { return cookie.expires != 0 && cookie.expires <= now; }

std::vector<SharedCookie> ReadCookieFile(const std::string& path) {
    std::vector<SharedCookie> cookies;
    std::ifstream file(path, std::ios::binary);
    const std::int64_t now = Now();
    SharedCookie cookie;
    for (std::string line; std::getline(file, line);) {
        if (!ParseCookieLine(line, cookie) || CookieExpired(cookie, now))
            continue;
        // A later line for the same cookie wins, as when the file is loaded in order.
        std::erase_if(cookies, [&](const SharedCookie& held) { return SameCookie(held, cookie); });
        cookies.push_back(cookie);
    }
    return cookies;
}

// If any stored cookie is unwritable, nothing is written and false comes back before the lock is
// taken. Removals go first, so a cookie that is in both lists ends up stored. A stored cookie that
// has already expired only erases the one it matches, which is how a cookie gets deleted.
bool UpdateCookieFile(const std::string& path, const std::vector<SharedCookie>& stored,
                      const std::vector<SharedCookie>& removed) {
    for (const SharedCookie& cookie : stored)
        if (!CookieIsWritable(cookie))
            return false;
    FileLock lock(path);
    std::vector<SharedCookie> cookies = ReadCookieFile(path);
    const std::int64_t now = Now();
    for (const SharedCookie& gone : removed)
        std::erase_if(cookies, [&](const SharedCookie& held) { return SameCookie(held, gone); });
    for (const SharedCookie& cookie : stored) {
        std::erase_if(cookies, [&](const SharedCookie& held) { return SameCookie(held, cookie); });
        if (!CookieExpired(cookie, now))
            cookies.push_back(cookie);
    }
    std::string content = FILE_HEADING;
    for (const SharedCookie& cookie : cookies)
        content += CookieLine(cookie) + "\n";
    // mkstemp leaves the new file readable by its owner only.
    return WriteFileAtomically(path, content);
}

std::vector<SharedCookie> ReadSharedCookies() { return ReadCookieFile(SharedCookieFile()); }

bool StoreSharedCookie(const SharedCookie& cookie) { return UpdateCookieFile(SharedCookieFile(), {cookie}, {}); }

} // namespace kelo
