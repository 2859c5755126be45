// The browser pane against sitesim: one sign-in shared with the fetch in both
// directions, saved Shift_JIS parts, the start page, and the pane's own menu.

#include "DesktopWorld.h"

#include "base/DesktopText.h"
#include "base/SettingsTable.h"
#include "item/KeloHtmlView.h"
#include "net/PageFetch.h"
#include "net/SharedCookies.h"

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::SaveScreenshot;

namespace {

constexpr int LOAD_TIMEOUT_MS = 30000;
const char* const SIGN_IN = "http://login.vanto.test/jp/signin/auth?login=demo&passwd=demo";
const char* const SIGN_OUT = "http://login.vanto.test/jp/signout";
const char* const WATCH_LIST_OBJECT = "/jp/show/mystatus?select=watchlist&watchclosed=0";
const QString WATCH_LIST_TITLE = QStringLiteral("ウォッチリスト（開催中）");

bool SessionInSharedFile() {
    for (const SharedCookie& cookie : ReadSharedCookies())
        if (cookie.name == "VSESSION" && cookie.domain == ".vanto.test" && !cookie.value.empty())
            return true;
    return false;
}

// As another process drops the session from the shared file.
void DropSession() {
    for (SharedCookie cookie : ReadSharedCookies()) {
        if (cookie.name != "VSESSION")
            continue;
        cookie.expires = 1;
        QVERIFY(StoreSharedCookie(cookie));
    }
    QVERIFY(!SessionInSharedFile());
}

// The member's pages greet the member; without a session the site answers
// its sign-in form instead.
bool FetchSeesMember() {
    std::string page;
    return FetchPage("user.vanto.test", WATCH_LIST_OBJECT, page) && page.find("<b>demo</b>") != std::string::npos &&
           page.find("/jp/signin/auth") == std::string::npos;
}

} // namespace

class KeloHtmlViewWebTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DesktopWorld> world_;

    static std::unique_ptr<KeloHtmlView> NewPane() {
        auto pane = std::make_unique<KeloHtmlView>();
        pane->resize(900, 620);
        pane->show();
        (void)QTest::qWaitForWindowExposed(pane.get());
        return pane;
    }

    // Runs start, then waits for the pane's next finished load; its outcome.
    template <typename Start> static bool LoadsOk(KeloHtmlView& pane, Start start) {
        QSignalSpy loaded(&pane, &KeloHtmlView::pageLoaded);
        start();
        return loaded.wait(LOAD_TIMEOUT_MS) && loaded.last().first().toBool();
    }

    static QString PageText(KeloHtmlView& pane) {
        QString text;
        bool done = false;
        pane.View()->page()->toPlainText([&](const QString& plain) {
            text = plain;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, LOAD_TIMEOUT_MS);
        return text;
    }

    static QVariant Evaluate(KeloHtmlView& pane, const QString& script) {
        QVariant result;
        bool done = false;
        pane.View()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, LOAD_TIMEOUT_MS);
        return result;
    }

    // The engine paints a moment after the load has finished.
    static void Screenshot(KeloHtmlView& pane, const std::string& name) {
        QTest::qWait(800);
        SaveScreenshot(&pane, name);
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        KeloHtmlView::ApplyProxySettingsBeforeStart(world_->Settings());
    }

    void cleanupTestCase() { world_.reset(); }

    void startPageIsCopiedOnceAndLeftToTheUser() {
        const std::string welcome = world_->CacheFolder() + "/welcome.htm";
        QVERIFY(!kelo::test::FileExists(welcome));
        auto pane = NewPane();
        QVERIFY(LoadsOk(*pane, [&] { pane->OpenStartPage(); }));

        QFile resource(QStringLiteral(":/resources/welcome.htm"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(kelo::test::ReadFileBytes(welcome), resource.readAll().toStdString());
        // A copy out of the resources would be read-only; the user may edit it.
        QVERIFY(kelo::test::FileMode(welcome) & 0200);
        QCOMPARE(pane->View()->url(), QUrl::fromLocalFile(QString::fromStdString(welcome)));
        QCOMPARE(pane->View()->title(), QStringLiteral("Kelo へようこそ"));
        QCOMPARE(Evaluate(*pane, QStringLiteral("document.querySelector('a.button').href")).toString(),
                 QStringLiteral("http://login.vanto.test/jp/signin"));
        Screenshot(*pane, "browser-start-page");
        // About the pane's size in a main window at its first start.
        pane->resize(470, 330);
        Screenshot(*pane, "browser-start-page-narrow");
        pane->resize(900, 620);

        // An empty text (the item summary's failure) leaves the page alone.
        QSignalSpy started(pane->View()->page(), &QWebEnginePage::loadStarted);
        pane->ShowInBrowser("");
        QTest::qWait(1000);
        QCOMPARE(started.count(), 0);
        QCOMPARE(pane->View()->title(), QStringLiteral("Kelo へようこそ"));

        const std::string own = "<html><head><title>mine</title></head><body>my own start</body></html>";
        kelo::test::WriteFileBytes(welcome, own);
        QVERIFY(LoadsOk(*pane, [&] { pane->OpenStartPage(); }));
        QCOMPARE(pane->View()->title(), QStringLiteral("mine"));
        QCOMPARE(kelo::test::ReadFileBytes(welcome), own);
    }

    void savedPartShowsItsJapanese_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("shown");
        // Characters whose second Shift_JIS byte is a backslash or "@" break
        // a page read in the wrong character set.
        QTest::newRow("item page") << QStringLiteral(
            "<br>\n<table><TR><TD>現在の価格：</TD><TD><b>1,500 円</b></TD></TR>\n"
            "<TR><TD>商品名：</TD><TD>表示能力ソフト 予備機 申告済</TD></TR></table>\n"
            "<HR><SMALL>Copyright (C) 2002 Vanto! Inc. All rights reserved.<BR>\n")
                                   << QStringLiteral("表示能力ソフト 予備機 申告済");
        // A questions part starts with a table row: nothing in it says HTML
        // to an engine that guesses the type of a file without extension.
        QTest::newRow("questions") << QStringLiteral(
            "\n<TR bgcolor=\"#ffffff\"><TD align=center><FONT SIZE=-1>1</FONT></TD>\n"
            "<TD><FONT SIZE=-1><b>質問</b>（ｿﾌﾄ院）：動作確認はされていますか？<br>\n"
            "<b>回答</b>：構成十分、ポーチ付きです。</FONT></TD></TR>\n")
                                   << QStringLiteral("回答：構成十分、ポーチ付きです。");
    }

    void savedPartShowsItsJapanese() {
        QFETCH(QString, part);
        QFETCH(QString, shown);
        const std::string path = world_->CacheFolder() + "/b100000042";
        kelo::test::WriteFileBytes(path, ToSjis(part));

        auto pane = NewPane();
        QVERIFY(LoadsOk(*pane, [&] { pane->ShowInBrowser(path); }));
        const QString text = PageText(*pane);
        QVERIFY2(text.contains(shown), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("<TD")), qPrintable(text));
        // The main window reads the pane's address to tell a saved page.
        QCOMPARE(pane->View()->url(), QUrl::fromLocalFile(QString::fromStdString(path)));
        if (QTest::currentDataTag() == QLatin1String("item page"))
            Screenshot(*pane, "browser-saved-item");
    }

    void signingInInThePaneSignsInTheFetch() {
        QVERIFY(!SessionInSharedFile());
        auto pane = NewPane();
        QVERIFY(LoadsOk(*pane, [&] { pane->ShowInBrowser(SIGN_IN); }));
        QTRY_VERIFY_WITH_TIMEOUT(SessionInSharedFile(), LOAD_TIMEOUT_MS);
        QVERIFY(FetchSeesMember());

        // The site dropping the session in the pane drops it for the fetch.
        QVERIFY(LoadsOk(*pane, [&] { pane->ShowInBrowser(SIGN_OUT); }));
        QTRY_VERIFY_WITH_TIMEOUT(!SessionInSharedFile(), LOAD_TIMEOUT_MS);
        QVERIFY(!FetchSeesMember());
    }

    void aSessionInTheSharedFileSignsInThePane() {
        QVERIFY(!SessionInSharedFile());
        // One pane open while the terminal front end signs in, one opened after.
        auto openBefore = NewPane();
        QVERIFY(world_->SignIn());
        QVERIFY(SessionInSharedFile());
        auto openAfter = NewPane();

        const std::string watchList = std::string("http://user.vanto.test") + WATCH_LIST_OBJECT;
        for (KeloHtmlView* pane : {openBefore.get(), openAfter.get()}) {
            QVERIFY(LoadsOk(*pane, [&] { pane->ShowInBrowser(watchList); }));
            QVERIFY2(pane->View()->title().contains(WATCH_LIST_TITLE), qPrintable(pane->View()->title()));
            QVERIFY(PageText(*pane).contains(QStringLiteral("demo")));
        }
        Screenshot(*openAfter, "browser-member-page");

        // A session that leaves the file leaves an open pane too, though the
        // site would still take it.
        DropSession();
        QVERIFY(LoadsOk(*openBefore, [&] { openBefore->ShowInBrowser(watchList); }));
        QVERIFY2(!openBefore->View()->title().contains(WATCH_LIST_TITLE), qPrintable(openBefore->View()->title()));
    }

    void aProxyChangeTakesTheVeryNextPage() {
        auto pane = NewPane();
        QVERIFY(world_->SignIn());
        const std::string watchList = std::string("http://user.vanto.test") + WATCH_LIST_OBJECT;
        QVERIFY(LoadsOk(*pane, [&] { pane->ShowInBrowser(watchList); }));

        struct PortBack {
            DesktopWorld& world;
            ~PortBack() { WriteStringSetting(world.Settings(), Setting::ProxyPort, std::to_string(world.Port())); }
        } portBack{*world_};
        // Nothing listens on port 1.
        WriteStringSetting(world_->Settings(), Setting::ProxyPort, "1");
        QVERIFY(!LoadsOk(*pane, [&] { pane->ShowInBrowser(watchList); }));
        WriteStringSetting(world_->Settings(), Setting::ProxyPort, std::to_string(world_->Port()));
        QVERIFY(LoadsOk(*pane, [&] { pane->ShowInBrowser(watchList); }));
        // The session outlives the change.
        QVERIFY2(pane->View()->title().contains(WATCH_LIST_TITLE), qPrintable(pane->View()->title()));
        DropSession();
    }

    void paneMenuEntriesAreUnavailable() {
        auto pane = NewPane();
        std::unique_ptr<QMenu> menu(pane->CreateContextMenu());
        QList<int> ids;
        QStringList texts;
        for (QAction* action : menu->actions()) {
            const QVariant id = action->property(KeloHtmlView::COMMAND_PROPERTY);
            if (!id.isValid())
                continue;
            ids << id.toInt();
            texts << action->text();
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        }
        QCOMPARE(ids, (QList<int>{103, 104, 116, 113, 115, 114}));
        QCOMPARE(texts, (QStringList{QStringLiteral("お気に入りに追加"), QStringLiteral("出品者詳細"),
                                     QStringLiteral("表示"), QStringLiteral("入札"), QStringLiteral("友人にMail"),
                                     QStringLiteral("無視ﾘｽﾄに追加")}));
    }
};

QTEST_MAIN(KeloHtmlViewWebTest)
#include "KeloHtmlViewWebTest.moc"
