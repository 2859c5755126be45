#pragma once
// A desktop test's world: sitesim on a loopback port and a user of it with a
// home of their own (profile, cookies, favourites, cache folder and working
// folder holding sitesim's category lists), installed in this process, with
// the proxy setting pointed at sitesim. Build it before the first window.

#include "ChildProcess.h"
#include "TestSupport.h"

#include "base/MemorySettingsStore.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kelo::desktop::test {

class DesktopWorld {
public:
    explicit DesktopWorld(const std::vector<std::string>& sitesimOptions = {});
    ~DesktopWorld();
    DesktopWorld(const DesktopWorld&) = delete;
    DesktopWorld& operator=(const DesktopWorld&) = delete;

    bool SiteIsUp() const { return site_.Port() != 0; }
    int Port() const { return site_.Port(); }
    kelo::test::SitesimProcess& Site() { return site_; }
    MemorySettingsStore& Settings() { return settings_; }
    std::string Work(std::string_view name = {}) const;
    std::string CacheFolder() const;
    std::string FavoritesFolder() const;
    // Signs in as sitesim's demo account in the shared cookie store, as
    // "kelo-cli signin" does.
    bool SignIn();

private:
    kelo::test::TempDir root_;
    kelo::test::SitesimProcess site_;
    MemorySettingsStore settings_;
    std::string previousFolder_;
};

// Where screenshots go: $KELO_SCREENSHOT_DIR, created when missing; empty
// when the variable is not set.
std::string ScreenshotFolder();
// Saves a widget's picture as NAME.png in the screenshot folder, if any.
void SaveScreenshot(QWidget* widget, const std::string& name);

} // namespace kelo::desktop::test
