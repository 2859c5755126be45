#include "app/KeloRightPaneFrame.h"

#include "controls/KeloView.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"

namespace kelo::desktop {

KeloRightPaneFrame::KeloRightPaneFrame(QWidget* parent)
    : QSplitter(Qt::Vertical, parent),
      dataView_(new KeloDataView(this)),
      buttonBar_(new KeloView(this)),
      htmlView_(new KeloHtmlView(this)) {
    setObjectName(QStringLiteral("rightPaneFrame"));
    setChildrenCollapsible(false);
    addWidget(dataView_);
    addWidget(buttonBar_);
    addWidget(htmlView_);
    // The list and the bar keep their heights when the window grows; the
    // browser takes whatever is left.
    setStretchFactor(0, 0);
    setStretchFactor(1, 0);
    setStretchFactor(2, 1);
    buttonBar_->setMinimumHeight(BUTTON_BAR_HEIGHT);
    setSizes({LIST_HEIGHT, BUTTON_BAR_HEIGHT, 500});
}

} // namespace kelo::desktop
