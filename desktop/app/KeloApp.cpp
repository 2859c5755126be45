#include "app/KeloApp.h"

#include "base/Artwork.h"
#include "app/KeloMainFrame.h"
#include "item/KeloHtmlView.h"

#include "QtSettingsStore.h"

#include <QFont>
#include <QFontDatabase>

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

KeloApp::KeloApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kelo"));
    setApplicationDisplayName(QStringLiteral("Kelo"));
    setWindowIcon(ArtworkIcon(QStringLiteral("app-icon")));
    UseJapaneseFont(*this);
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
    mainFrame_->OnInitialUpdate();
    mainFrame_->show();
    mainFrame_->StartCategorySchedule();
    return true;
}

} // namespace kelo::desktop
