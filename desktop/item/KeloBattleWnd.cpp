#include "item/KeloBattleWnd.h"

#include "app/DialogUnits.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTreeWidget>

namespace kelo::desktop {

KeloBattleWnd::KeloBattleWnd() : QMainWindow(nullptr) {
    setObjectName(QStringLiteral("battleWindow"));
    setWindowTitle(QStringLiteral("ﾊﾞﾄﾙﾓｰﾄﾞ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DialogFont());

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("battleList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({QString(), QStringLiteral("商品名"), QStringLiteral("現在価格"), QStringLiteral("入札"),
                            QStringLiteral("残り時間")});
    // Narrow enough that all five columns fit the window's 240 pixels.
    const int widths[] = {20, 76, 50, 30};
    for (int column = 0; column < 4; ++column)
        list_->header()->resizeSection(column, widths[column]);
    setCentralWidget(list_);
    statusBar();
}

KeloBattleWnd* KeloBattleWnd::Open() {
    auto* window = new KeloBattleWnd;
    window->resize(240, 400);
    window->move(0, 0);
    window->show();
    return window;
}

} // namespace kelo::desktop
