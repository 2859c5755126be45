#pragma once
// Keeps the browser pane's engine and the shared cookie file one store: the
// file's cookies go into the engine, and every cookie the engine sets or
// drops goes into the file, where the fetch and kelo-cli read it.
//
// The engine's profile keeps no cookies of its own on disk, so the file is
// the only persistent store and nothing can bring back a cookie the file no
// longer holds.

#include "net/SharedCookies.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <string>

class QFileSystemWatcher;
class QNetworkCookie;
class QWebEngineCookieStore;

namespace kelo::desktop {

class CookieBridge : public QObject {
    Q_OBJECT

public:
    explicit CookieBridge(QWebEngineCookieStore* store, QObject* parent = nullptr);
    // Writes the drops still waiting for their turn.
    ~CookieBridge() override;

    // Brings the file's changes into the engine when the file changed since
    // the last look (a stat when it did not). The engine takes cookies
    // asynchronously: Settled() says when it has confirmed every one.
    void SyncFromSharedFile();
    bool Settled() const { return unconfirmed_.isEmpty(); }
    // A cookie the engine refused is never confirmed: stop waiting for it.
    void StopWaiting() { unconfirmed_.clear(); }

signals:
    // The engine has confirmed every cookie handed to it.
    void settled();

private:
    void OnCookieAdded(const QNetworkCookie& cookie);
    void OnCookieRemoved(const QNetworkCookie& cookie);
    void FlushRemovals();
    void WatchFolderOf(const std::string& file);

    QWebEngineCookieStore* store_;
    QFileSystemWatcher* watcher_;
    std::string file_;
    std::string fileStamp_;
    // What the file held at the last look, or was told since, by domain,
    // path and name: the engine's echo of a cookie from the file is not
    // written back, and a cookie the file no longer holds leaves the engine.
    std::map<std::string, SharedCookie> known_;
    // Keys handed to the engine and not yet confirmed by it.
    QSet<QString> unconfirmed_;
    // The engine replaces a cookie by dropping the old one first; a drop
    // waits one turn of the event loop so that a replacement is one write.
    std::map<std::string, SharedCookie> pendingRemovals_;
    bool flushQueued_ = false;
};

} // namespace kelo::desktop
