#include "item/KeloHtmlView.h"

#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "item/CookieBridge.h"
#include "net/WorkingFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QNetworkProxy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cctype>
#include <cstring>

namespace kelo::desktop {
namespace {

// The engine accepts a cookie asynchronously; a page is held back this long
// at most for cookies that just came from the shared file.
constexpr int COOKIE_WAIT_MS = 3000;
// How long a stopped load may take to say so.
constexpr int STOP_WAIT_MS = 1000;
// The engine hands page content over as a percent-encoded data address,
// which it refuses beyond this many characters.
constexpr qint64 MAX_DATA_ADDRESS_CHARS = 2 * 1024 * 1024;
constexpr const char* SAVED_PART_TYPE = "text/html;charset=Shift_JIS";

struct MenuEntry {
    int id;
    const char* text;
};
constexpr MenuEntry PANE_MENU[] = {
    {KeloHtmlView::MENU_ADD_FAVORITE, "お気に入りに追加"}, {KeloHtmlView::MENU_SELLER_DETAILS, "出品者詳細"},
    {KeloHtmlView::MENU_SHOW, "表示"},                     {KeloHtmlView::MENU_BID, "入札"},
    {KeloHtmlView::MENU_MAIL_FRIEND, "友人にMail"},        {KeloHtmlView::MENU_IGNORE_LIST, "無視ﾘｽﾄに追加"},
};

// The pane is the program's only browser: a link that asks for a new window
// opens here instead of nowhere.
class PaneWebView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

bool IsAddress(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '+' ||
                                text[at] == '-' || text[at] == '.'))
        ++at;
    return at > 1 && std::isalpha(static_cast<unsigned char>(text[0])) && text.substr(at, 3) == "://";
}

// Addresses come from pages and list files as Shift_JIS bytes; the bytes an
// address cannot carry as they stand are sent as the fetch sends them, so
// that the site receives the very bytes it wrote.
QUrl AddressUrl(std::string_view text) {
    static const char HEX[] = "0123456789ABCDEF";
    QByteArray encoded;
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            encoded += '%';
            encoded += HEX[c >> 4];
            encoded += HEX[c & 15];
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return QUrl::fromEncoded(encoded);
}

// The length of the data address the engine makes of the content: every
// byte but the unreserved ones takes three characters.
qint64 DataAddressLength(const QByteArray& content) {
    qint64 length = static_cast<qint64>(std::strlen("data:") + std::strlen(SAVED_PART_TYPE) + 1);
    for (const char c : content) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
        length += kept ? 1 : 3;
    }
    return length;
}

} // namespace

KeloHtmlView::KeloHtmlView(QWidget* parent) : QWidget(parent) {
    view_ = new PaneWebView(this);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &KeloHtmlView::ShowContextMenu);
    connect(view_, &QWebEngineView::loadFinished, this, &KeloHtmlView::pageLoaded);
    connect(view_, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(view_, &QWebEngineView::loadFinished, this, [this] {
        loading_ = false;
        if (stopWait_->isActive())
            RunPendingNavigation();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);

    // A load that does not say it stopped is taken as stopped after this.
    stopWait_ = new QTimer(this);
    stopWait_->setSingleShot(true);
    stopWait_->setInterval(STOP_WAIT_MS);
    connect(stopWait_, &QTimer::timeout, this, [this] {
        loading_ = false;
        RunPendingNavigation();
    });

    cookieWait_ = new QTimer(this);
    cookieWait_->setSingleShot(true);
    cookieWait_->setInterval(COOKIE_WAIT_MS);
    connect(cookieWait_, &QTimer::timeout, this, [this] {
        cookies_->StopWaiting();
        RunPendingNavigation();
    });

    ApplyProxySettings(Profile());
    // The engine takes a good part of a second to start, and a web view
    // starts it as soon as it is shown: the view waits hidden until the
    // pane has been painted, so that the window is on the screen first.
    view_->hide();
}

void KeloHtmlView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (profile_ || engineWanted_)
        return;
    engineWanted_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!profile_)
            StartEngine();
        if (pendingLoad_)
            Navigate(std::move(pendingLoad_));
    });
}

KeloHtmlView::~KeloHtmlView() {
    delete view_;
    view_ = nullptr;
    StopEngine();
}

// A profile reads the application proxy when it is made; a running one
// notices a change only at a request and takes it for the requests after
// that one. A fresh profile is the one way to have the very next page go
// through the new proxy.
void KeloHtmlView::StartEngine() {
    engineProxy_ = QNetworkProxy::applicationProxy();
    // Off the record: the engine keeps no cookie store of its own on disk,
    // so the shared file is the only one and the two cannot disagree after
    // a restart. A new profile takes every cookie from the file.
    profile_ = new QWebEngineProfile(this);
    QWebEngineSettings* settings = profile_->settings();
    // The saved item parts are Shift_JIS without a charset of their own.
    settings->setDefaultTextEncoding(QStringLiteral("Shift_JIS"));
    // Sellers write the descriptions and the pages come over plain HTTP: no
    // document, whatever its origin, may read the user's files (the stored
    // password, the cookies). The start page needs nothing but itself.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    // The pane owns it: the view deletes a page of its own when it is given another.
    page_ = new QWebEnginePage(profile_, this);
    page_->action(QWebEnginePage::Back)->setText(QStringLiteral("戻る"));
    page_->action(QWebEnginePage::Forward)->setText(QStringLiteral("進む"));
    page_->action(QWebEnginePage::Reload)->setText(QStringLiteral("再読み込み"));
    page_->action(QWebEnginePage::Copy)->setText(QStringLiteral("コピー"));
    page_->action(QWebEnginePage::SelectAll)->setText(QStringLiteral("すべて選択"));
    page_->action(QWebEnginePage::CopyLinkToClipboard)->setText(QStringLiteral("リンクのアドレスをコピー"));
    view_->setPage(page_);
    view_->show();

    cookies_ = new CookieBridge(profile_->cookieStore(), this);
    connect(cookies_, &CookieBridge::settled, this, &KeloHtmlView::RunPendingNavigation);
}

// The page must go before its profile, and the bridge (which writes what it
// still holds) before the profile's cookie store.
void KeloHtmlView::StopEngine() {
    delete page_;
    page_ = nullptr;
    delete cookies_;
    cookies_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

// The new page takes the view before the old one goes, so that the view is
// never without a page (it would make one of the default profile).
void KeloHtmlView::RestartEngine() {
    QWebEnginePage* oldPage = page_;
    CookieBridge* oldCookies = cookies_;
    QWebEngineProfile* oldProfile = profile_;
    StartEngine();
    delete oldPage;
    delete oldCookies;
    delete oldProfile;
}

void KeloHtmlView::ApplyProxySettings(SettingsStore& store) {
    if (LeadingNumber(ReadStringSetting(store, Setting::ProxySwitch)) != 1) {
        // The system's own settings, as for the fetch without a proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        return;
    }
    // A port out of range must not wrap round to some other port.
    const int port = LeadingNumber(ReadStringSetting(store, Setting::ProxyPort));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy,
                                                     FromSjis(ReadStringSetting(store, Setting::ProxyAddress)),
                                                     port >= 1 && port <= 65535 ? static_cast<quint16>(port) : 0));
}

void KeloHtmlView::ShowInBrowser(std::string_view pathOrUrl) {
    if (pathOrUrl.empty())
        return;
    if (IsAddress(pathOrUrl)) {
        const QUrl url = AddressUrl(pathOrUrl);
        Navigate([this, url] { view_->load(url); });
        return;
    }

    const QFileInfo file(QFile::decodeName(QByteArray(pathOrUrl.data(), static_cast<qsizetype>(pathOrUrl.size()))));
    const QUrl fileUrl = QUrl::fromLocalFile(file.absoluteFilePath());
    const QString suffix = file.suffix().toLower();
    // A saved item part has no extension, and the engine guesses the type
    // of such a file from its first tag: a questions page, which starts with
    // a table row, would show as plain text with its markup.
    if (file.isFile() && suffix != QLatin1String("htm") && suffix != QLatin1String("html")) {
        QFile saved(file.absoluteFilePath());
        if (saved.open(QIODevice::ReadOnly)) {
            const QByteArray content = saved.readAll();
            if (DataAddressLength(content) <= MAX_DATA_ADDRESS_CHARS) {
                Navigate([this, content, fileUrl] { view_->setContent(content, QLatin1String(SAVED_PART_TYPE), fileUrl); });
                return;
            }
        }
    }
    // A missing file shows the engine's own error page, with no message of ours.
    Navigate([this, fileUrl] { view_->load(fileUrl); });
}

void KeloHtmlView::ShowSavedPage(std::string_view path, std::string_view pageUrl) {
    const QUrl address = AddressUrl(pageUrl);
    QFile saved(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
    if (!IsAddress(pageUrl) || !saved.open(QIODevice::ReadOnly)) {
        ShowInBrowser(path);
        return;
    }
    // The part is a document of the page it was cut from: its pictures, style
    // sheets and links resolve against the site and go through the pane's
    // proxy with the shared cookies, and each page keeps its own address in
    // the pane's history.
    const QByteArray content = saved.readAll();
    if (DataAddressLength(content) <= MAX_DATA_ADDRESS_CHARS) {
        Navigate([this, content, address] { view_->setContent(content, QLatin1String(SAVED_PART_TYPE), address); });
        return;
    }
    // Too long for the engine to take as content: the site's own page.
    Navigate([this, address] { view_->load(address); });
}

void KeloHtmlView::OpenStartPage() {
    const QString path = QFile::decodeName(QByteArray::fromStdString(GetCacheFolder())) + QLatin1Char('/') +
                         QLatin1String(START_PAGE_NAME);
    if (!QFileInfo::exists(path) && QFile::copy(QStringLiteral(":/resources/welcome.htm"), path)) {
        // A copy out of the resources is read-only; the user may edit it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QUrl url = QUrl::fromLocalFile(path);
    Navigate([this, url] { view_->load(url); });
}

void KeloHtmlView::OpenHelpPage() {
    const QUrl url(QString::fromLatin1(HELP_PAGE_URL));
    Navigate([this, url] { view_->load(url); });
}

bool KeloHtmlView::HasFocusWithin() const {
    for (const QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

// The shared file may have changed since the last page (kelo-cli signing
// in); its cookies must be in the engine before the request leaves. The
// proxy is read at the moment of use, as the fetch reads it.
void KeloHtmlView::Navigate(std::function<void()> load) {
    pendingLoad_ = std::move(load);
    // A page asked for before the window is on the screen waits for the
    // engine, which starts after the first paint.
    if (!profile_ && !engineWanted_ && !isVisible())
        return;
    ApplyProxySettings(Profile());
    if (!profile_)
        StartEngine();
    else if (QNetworkProxy::applicationProxy() != engineProxy_)
        RestartEngine();
    cookies_->SyncFromSharedFile();
    if (cookies_->Settled())
        RunPendingNavigation();
    else if (!cookieWait_->isActive())
        cookieWait_->start();
}

void KeloHtmlView::RunPendingNavigation() {
    cookieWait_->stop();
    if (!pendingLoad_)
        return;
    // Content handed over while another document is still loading may lose
    // the address it was given: the load on its way is stopped first.
    if (loading_) {
        if (!stopWait_->isActive()) {
            stopWait_->start();
            view_->stop();
        }
        return;
    }
    stopWait_->stop();
    const std::function<void()> load = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    load();
}

QMenu* KeloHtmlView::CreateContextMenu() {
    if (!profile_)
        StartEngine();
    auto* menu = new QMenu(this);
    QWebEnginePage* page = page_;
    menu->addAction(page->action(QWebEnginePage::Back));
    menu->addAction(page->action(QWebEnginePage::Forward));
    menu->addAction(page->action(QWebEnginePage::Reload));
    menu->addSeparator();
    menu->addAction(page->action(QWebEnginePage::Copy));
    menu->addAction(page->action(QWebEnginePage::SelectAll));
    const QWebEngineContextMenuRequest* request = view_->lastContextMenuRequest();
    if (request && request->linkUrl().isValid())
        menu->addAction(page->action(QWebEnginePage::CopyLinkToClipboard));
    menu->addSeparator();
    for (const MenuEntry& entry : PANE_MENU) {
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        action->setProperty(COMMAND_PROPERTY, entry.id);
        action->setEnabled(availableCommands_.contains(entry.id));
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { emit menuCommand(id); });
    }
    return menu;
}

void KeloHtmlView::SetMenuCommandAvailable(int command, bool available) {
    availableCommands_.removeAll(command);
    if (available)
        availableCommands_.append(command);
}

void KeloHtmlView::ShowContextMenu(const QPoint& position) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view_->mapToGlobal(position));
}

} // namespace kelo::desktop
