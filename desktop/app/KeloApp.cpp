#include "app/KeloApp.h"

#include "base/Artwork.h"
#include "app/KeloMainFrame.h"
#include "item/KeloHtmlView.h"

#include "QtSettingsStore.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kelo::desktop {

void UseJapaneseFont(QApplication& app) {
    for (const QString& family : {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                  QStringLiteral("Noto Sans CJK JP")}) {
        if (QFontDatabase::hasFamily(family)) {
            QFont font(family);
            font.setPointSize(9);
            app.setFont(font);
            return;
        }
    }
}

void UseJapaneseQtTexts(QApplication& app) {
    // Japanese whatever the system's language: the program's own texts are.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

KeloApp::KeloApp(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: the window system would add it to every caption.
    setApplicationName(QStringLiteral("Kelo"));
    setWindowIcon(ArtworkIcon(QStringLiteral("app-icon")));
    UseJapaneseFont(*this);
    UseJapaneseQtTexts(*this);
    // Kelo ends when its main window closes, not when the last window on
    // the screen does: the main window may be in the notification area while
    // a battle window closes.
    setQuitOnLastWindowClosed(false);
}

void KeloApp::EndWith(KeloMainFrame& frame) {
    connect(&frame, &KeloMainFrame::closed, this, &QCoreApplication::quit, Qt::QueuedConnection);
}

KeloApp::~KeloApp() {
    mainFrame_.reset();
    settings_.reset();
}

bool KeloApp::InitInstance() {
    settings_ = std::make_unique<QtSettingsStore>();
    SetProfile(*settings_);
    // The web engine takes its proxy when it starts, so before any pane.
    KeloHtmlView::ApplyProxySettingsBeforeStart(*settings_);
    mainFrame_ = std::make_unique<KeloMainFrame>();
    EndWith(*mainFrame_);
    mainFrame_->OnInitialUpdate();
    mainFrame_->show();
    mainFrame_->StartCategorySchedule();
    return true;
}

} // namespace kelo::desktop
