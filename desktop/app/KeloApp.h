#pragma once
// The application object: the start-up order, from the settings store to the
// shown main window, and the run of the event loop.

#include <QApplication>

#include <memory>

namespace kelo {
class SettingsStore;
}

namespace kelo::desktop {

class KeloMainFrame;

class KeloApp : public QApplication {
    Q_OBJECT
public:
    KeloApp(int& argc, char** argv);
    ~KeloApp() override;

    // Selects the settings store, builds the main window with its panes,
    // fills them and shows the window. False when the window could not be
    // made; the program then ends.
    bool InitInstance();
    KeloMainFrame* MainFrame() const { return mainFrame_.get(); }
    // The event loop ends when the frame closes, and only then.
    void EndWith(KeloMainFrame& frame);

private:
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<KeloMainFrame> mainFrame_;
};

// The application's font: the Japanese gothic face the installation brings,
// at the size of the window's texts.
void UseJapaneseFont(QApplication& app);
// Qt's own texts (standard buttons, edit menus, file and colour dialogs) in
// Japanese, on any system language.
void UseJapaneseQtTexts(QApplication& app);

} // namespace kelo::desktop
