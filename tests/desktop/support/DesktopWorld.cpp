/*
 * Builds a desktop test's world inside a temporary root and installs it in this process. It
 * creates the folders, points HOME and the XDG variables at them, overrides the program path and
 * favourites folder, and writes proxy settings aimed at sitesim's port before handing the store to
 * SetProfile. It then copies sitesim's category lists and moves the working directory into the
 * work folder. The destructor undoes these process-wide changes. The screenshot helpers save a
 * widget as a PNG only when KELO_SCREENSHOT_DIR names a folder.
 */
#include "DesktopWorld.h"

#include "app/SignIn.h"
#include "base/SettingsTable.h"
#include "collections/Favorites.h"
#include "net/WorkingFiles.h"

#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kelo::desktop::test {

// root_ is declared before site_, so the temporary root already exists when sitesim starts.
DesktopWorld::DesktopWorld(const std::vector<std::string>& sitesimOptions) : site_(sitesimOptions) {
    for (const char* folder : {"home", "config", "data", "work", "bin"})
        std::filesystem::create_directories(root_ / folder);
    // The final 1 overwrites any value the test runner inherited.
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    unsetenv("USERPROFILE");
    // The cache folder, with the history file, lies beside the program.
    SetProgramPathForTests(root_ / "bin/kelo");
    Favorites::SetFavoritesDirForTests(FavoritesFolder());

    WriteStringSetting(settings_, Setting::ProxySwitch, "1");
    WriteStringSetting(settings_, Setting::ProxyAddress, "127.0.0.1");
    // The port is sitesim's own, read after it started.
    WriteStringSetting(settings_, Setting::ProxyPort, std::to_string(site_.Port()));
    SetProfile(settings_);

    for (const char* list : {"category.lst", "sorel.lst"}) {
        const std::string from = site_.ListsFolder() + "/" + list;
        // A list sitesim lacks is skipped. copy_file fails on an existing target, which the fresh
        // work folder never has.
        if (kelo::test::FileExists(from))
            std::filesystem::copy_file(from, Work(list));
    }
    // getcwd with a null buffer allocates the string, so it is freed with free. "/" is used when
    // it fails.
    char* previous = getcwd(nullptr, 0);
    previousFolder_ = previous ? previous : "/";
    std::free(previous);
    // Clearing previousFolder_ tells the destructor not to change back.
    if (chdir(Work().c_str()) != 0)
        previousFolder_.clear();
}

DesktopWorld::~DesktopWorld() {
    if (!previousFolder_.empty() && chdir(previousFolder_.c_str()) != 0)
        previousFolder_.clear();
    // A static store outlives this object, so the profile is left on something still alive once
    // settings_ is destroyed.
    static MemorySettingsStore nothingSet;
    SetProfile(nothingSet);
    SetProgramPathForTests("");
    Favorites::SetFavoritesDirForTests("");
}

std::string DesktopWorld::Work(std::string_view name) const {
    // Work() gives root/work, and Work("a.lst") gives root/work/a.lst.
    return name.empty() ? root_ / "work" : root_ / ("work/" + std::string(name));
}

std::string DesktopWorld::CacheFolder() const { return root_ / "bin/Kelo_CASHs"; }

std::string DesktopWorld::FavoritesFolder() const { return root_ / "home/Favorites/Kelo"; }

bool DesktopWorld::SignIn() { return kelo::SignIn("demo", "demo"); }

std::string ScreenshotFolder() {
    const char* folder = std::getenv("KELO_SCREENSHOT_DIR");
    // An empty variable counts as unset.
    if (!folder || !*folder)
        return {};
    std::filesystem::create_directories(folder);
    return folder;
}

void SaveScreenshot(QWidget* widget, const std::string& name) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty() || !widget)
        return;
    widget->grab().save(QString::fromStdString(folder + "/" + name + ".png"));
}

} // namespace kelo::desktop::test
