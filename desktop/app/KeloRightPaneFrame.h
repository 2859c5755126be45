#pragma once
// The right-hand column of the main window: the result list on top, the
// button bar under it and the browser pane taking the rest of the height.

#include <QSplitter>

namespace kelo::desktop {

class KeloDataView;
class KeloHtmlView;
class KeloView;

class KeloRightPaneFrame : public QSplitter {
    Q_OBJECT
public:
    static constexpr int LIST_HEIGHT = 200;
    static constexpr int BUTTON_BAR_HEIGHT = 47;

    explicit KeloRightPaneFrame(QWidget* parent = nullptr);

    KeloDataView* DataView() const { return dataView_; }
    KeloView* ButtonBarView() const { return buttonBar_; }
    KeloHtmlView* HtmlView() const { return htmlView_; }

private:
    KeloDataView* dataView_;
    KeloView* buttonBar_;
    KeloHtmlView* htmlView_;
};

} // namespace kelo::desktop
