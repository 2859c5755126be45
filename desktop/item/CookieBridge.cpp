#include "item/CookieBridge.h"

#include "net/PageFetch.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QNetworkCookie>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace kelo::desktop {
namespace {

// Any moment in the past tells the store to drop its namesake.
constexpr std::int64_t LONG_AGO = 1;

std::string CookieFile() {
    const std::string& tuned = CurrentFetchTuning().cookieFile;
    return tuned.empty() ? CookieFilePath() : tuned;
}

std::string Folder(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash == 0 ? 1 : slash);
}

// The file is replaced whole by every writer, so a new inode, size or time
// means new content; "" for a missing file.
std::string Stamp(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) +
           '.' + std::to_string(st.st_mtim.tv_nsec);
}

std::string Key(const SharedCookie& cookie) {
    std::string key = cookie.domain;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    key += '\t';
    key += cookie.path.empty() ? "/" : cookie.path;
    key += '\t';
    key += cookie.name;
    return key;
}

bool SameContent(const SharedCookie& a, const SharedCookie& b) {
    return a.value == b.value && a.expires == b.expires && a.secure == b.secure && a.httpOnly == b.httpOnly &&
           a.includeSubdomains == b.includeSubdomains;
}

// The engine writes a cookie for a domain and its sub-domains with a leading
// dot and a host-only cookie with the bare host, as the file does.
SharedCookie FromEngine(const QNetworkCookie& cookie) {
    SharedCookie shared;
    shared.domain = cookie.domain().toStdString();
    shared.includeSubdomains = !shared.domain.empty() && shared.domain.front() == '.';
    shared.path = cookie.path().isEmpty() ? std::string("/") : cookie.path().toStdString();
    shared.secure = cookie.isSecure();
    shared.httpOnly = cookie.isHttpOnly();
    if (!cookie.isSessionCookie())
        shared.expires = std::max<std::int64_t>(LONG_AGO, cookie.expirationDate().toSecsSinceEpoch());
    shared.name = cookie.name().toStdString();
    shared.value = cookie.value().toStdString();
    return shared;
}

SharedCookie Normalized(SharedCookie cookie) {
    if (cookie.path.empty())
        cookie.path = "/";
    if (cookie.includeSubdomains && !cookie.domain.empty() && cookie.domain.front() != '.')
        cookie.domain.insert(cookie.domain.begin(), '.');
    if (!cookie.domain.empty() && cookie.domain.front() == '.')
        cookie.includeSubdomains = true;
    return cookie;
}

// A cookie for sub-domains carries its domain; a host-only cookie must not
// (the engine would widen it to the sub-domains) and names its host through
// the origin instead.
void ToEngine(const SharedCookie& shared, QNetworkCookie& cookie, QUrl& origin) {
    cookie = QNetworkCookie(QByteArray::fromStdString(shared.name), QByteArray::fromStdString(shared.value));
    cookie.setPath(QString::fromStdString(shared.path));
    cookie.setSecure(shared.secure);
    cookie.setHttpOnly(shared.httpOnly);
    if (shared.expires != 0)
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(shared.expires, Qt::UTC));
    const QString scheme = shared.secure ? QStringLiteral("https://") : QStringLiteral("http://");
    if (shared.includeSubdomains) {
        cookie.setDomain(QString::fromStdString(shared.domain));
        origin = QUrl();
    } else {
        origin = QUrl(scheme + QString::fromStdString(shared.domain) + QString::fromStdString(shared.path));
    }
}

} // namespace

CookieBridge::CookieBridge(QWebEngineCookieStore* store, QObject* parent)
    : QObject(parent), store_(store), watcher_(new QFileSystemWatcher(this)) {
    connect(store_, &QWebEngineCookieStore::cookieAdded, this, &CookieBridge::OnCookieAdded);
    connect(store_, &QWebEngineCookieStore::cookieRemoved, this, &CookieBridge::OnCookieRemoved);
    // kelo-cli or the fetch signing in while the pane is open shows on the
    // pane's next page, also one the user reaches through a link.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { SyncFromSharedFile(); });
    SyncFromSharedFile();
}

CookieBridge::~CookieBridge() { FlushRemovals(); }

void CookieBridge::WatchFolderOf(const std::string& file) {
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watcher_->addPath(QString::fromLocal8Bit(Folder(file)));
}

void CookieBridge::SyncFromSharedFile() {
    const std::string file = CookieFile();
    if (file != file_) {
        file_ = file;
        fileStamp_ = "none yet";
        WatchFolderOf(file);
    }
    const std::string stamp = Stamp(file_);
    if (stamp == fileStamp_)
        return;
    fileStamp_ = stamp;

    std::map<std::string, SharedCookie> inFile;
    for (const SharedCookie& cookie : ReadSharedCookies()) {
        const SharedCookie normalized = Normalized(cookie);
        inFile[Key(normalized)] = normalized;
    }

    QNetworkCookie engineCookie;
    QUrl origin;
    for (auto it = known_.begin(); it != known_.end();) {
        if (inFile.count(it->first)) {
            ++it;
            continue;
        }
        ToEngine(it->second, engineCookie, origin);
        store_->deleteCookie(engineCookie, origin);
        pendingRemovals_.erase(it->first);
        unconfirmed_.remove(QString::fromStdString(it->first));
        it = known_.erase(it);
    }
    for (const auto& [key, cookie] : inFile) {
        const auto held = known_.find(key);
        if (held != known_.end() && SameContent(held->second, cookie))
            continue;
        known_[key] = cookie;
        ToEngine(cookie, engineCookie, origin);
        unconfirmed_.insert(QString::fromStdString(key));
        store_->setCookie(engineCookie, origin);
    }
    if (unconfirmed_.isEmpty())
        emit settled();
}

void CookieBridge::OnCookieAdded(const QNetworkCookie& cookie) {
    const SharedCookie shared = FromEngine(cookie);
    const std::string key = Key(shared);
    pendingRemovals_.erase(key);
    const bool wasUnconfirmed = unconfirmed_.remove(QString::fromStdString(key));

    const auto held = known_.find(key);
    if (held == known_.end() || !SameContent(held->second, shared)) {
        // A cookie the file cannot hold as one line stays in the engine only.
        if (StoreSharedCookie(shared))
            known_[key] = shared;
    }
    if (wasUnconfirmed && unconfirmed_.isEmpty())
        emit settled();
}

void CookieBridge::OnCookieRemoved(const QNetworkCookie& cookie) {
    const SharedCookie shared = FromEngine(cookie);
    const std::string key = Key(shared);
    // Only the cookie the file holds is taken out of it: a newer one that
    // the fetch wrote meanwhile stays.
    const auto held = known_.find(key);
    if (held == known_.end() || held->second.value != shared.value)
        return;
    pendingRemovals_[key] = shared;
    if (!flushQueued_) {
        flushQueued_ = true;
        QTimer::singleShot(0, this, &CookieBridge::FlushRemovals);
    }
}

void CookieBridge::FlushRemovals() {
    flushQueued_ = false;
    for (auto& [key, cookie] : pendingRemovals_) {
        cookie.expires = LONG_AGO;
        if (StoreSharedCookie(cookie))
            known_.erase(key);
    }
    pendingRemovals_.clear();
}

} // namespace kelo::desktop
