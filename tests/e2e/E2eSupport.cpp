/*
 * Builds the end-to-end tests' world around KeloUser and parses what kelo-cli prints. The
 * constructor lays out a fresh home under a temporary root, copies kelo-cli into it, writes proxy
 * settings that point at sitesim's port, and seeds the working folder with sitesim's lists. Cli,
 * Interrupted and Dialogue all run that copy in the working folder with the same Environment, so
 * every run of one test sees the same profile, cookies and cache. UseInThisProcess points the
 * current process at the same home, and the destructor undoes this only when it was called.
 * Records, Addresses and Messages turn standard output and standard error into rows and messages
 * for the tests' checks.
 */
#include "E2eSupport.h"

#include "base/MemorySettingsStore.h"
#include "base/SettingsTable.h"
#include "net/Unicode.h"
#include "net/WorkingFiles.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kelo::e2e {

// root_ is declared before the other paths, so it is constructed first and ready for the paths
// built from it.
KeloUser::KeloUser(const Sitesim& site)
    : home_(root_ / "home"), config_(root_ / "config"), data_(root_ / "data"), work_(root_ / "work"),
      bin_(root_ / "bin"), systemBus_("unix:path=" + root_ / "no-system-bus") {
    for (const std::string& folder : {home_, config_, data_, work_, bin_})
        std::filesystem::create_directories(folder);
    // A copy of the program: its cache folder lies beside it, in this home.
    std::filesystem::copy_file(KELO_CLI_PATH, bin_ + "/kelo-cli");
    // Where QSettings keeps the desktop application's profile on this platform.
    settings_ = std::make_unique<QtSettingsStore>(
        QString::fromStdString(config_ + "/Local AppWizard-Generated Applications/Kelo.ini"));
    // With these settings every request kelo-cli makes goes to sitesim on the loopback address.
    WriteStringSetting(*settings_, Setting::ProxySwitch, "1");
    WriteStringSetting(*settings_, Setting::ProxyAddress, "127.0.0.1");
    WriteStringSetting(*settings_, Setting::ProxyPort, std::to_string(site.Port()));
    // Only lists that sitesim actually wrote are copied; copy_file with its default options fails
    // if the target exists, which the fresh working folder rules out.
    for (const char* list : {"category.lst", "sorel.lst"})
        if (test::FileExists(site.ListsFolder() + "/" + list))
            std::filesystem::copy_file(site.ListsFolder() + "/" + list, Work(list));
}

// working_ is set only by UseInThisProcess, so a user that never ran in-process has nothing to
// undo.
KeloUser::~KeloUser() {
    if (!working_)
        return;
    // The profile is switched to an empty store that lives for the whole process, so the core
    // stops using settings_, which is destroyed with this object.
    static MemorySettingsStore nothingSet;
    SetProfile(nothingSet);
    SetProgramPathForTests("");
}

std::vector<std::string> KeloUser::Environment() const {
    return {"HOME=" + home_, "XDG_CONFIG_HOME=" + config_, "XDG_DATA_HOME=" + data_, "USERPROFILE",
            "DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_};
}

RunResult KeloUser::Cli(const std::vector<std::string>& args, std::string_view input) const {
    return test::RunProgram(bin_ + "/kelo-cli", args, input, work_, Environment(), root_.path());
}

RunResult KeloUser::Interrupted(const std::vector<std::string>& args, const std::function<bool()>& ready,
                               long* signalToExitMs) const {
    return test::RunSignalled(bin_ + "/kelo-cli", args, work_, Environment(), root_.path(), ready, SIGINT,
                              signalToExitMs);
}

RunResult KeloUser::Dialogue(const std::vector<std::string>& args, const test::Answerer& answer) const {
    return test::RunDialogue(bin_ + "/kelo-cli", args, work_, Environment(), root_.path(), ": ", answer);
}

// The environment, program path and profile are set before the working folder changes; working_
// then marks that all of this must be undone.
void KeloUser::UseInThisProcess() {
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    unsetenv("USERPROFILE");
    SetProgramPathForTests(bin_ + "/kelo-cli");
    SetProfile(*settings_);
    working_ = std::make_unique<test::ScopedWorkingFolder>(work_);
}

// A failed ASSERT here returns only from SignIn, so the calling test carries on after it.
void E2eTest::SignIn() const {
    const RunResult signin = Run({"signin", "demo", "--password", "demo"});
    ASSERT_EQ(signin.status, 0) << signin.err;
}

// EXPECT rather than ASSERT, so the rows are still returned, and checked by the caller, when the
// command fails or writes to standard error.
std::vector<std::vector<std::string>> E2eTest::Listing(const std::vector<std::string>& args) const {
    const RunResult listing = Run(args);
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_EQ(listing.err, "");
    return Records(listing.out);
}

std::string U8(std::string_view sjis) { return SjisToUtf8(sjis); }

std::vector<std::vector<std::string>> Records(const std::string& out) {
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Splits at each tab, so "a\tb\t" gives {"a", "b", ""} and an empty line gives {""}; a
        // trailing '\r' stays in the last field.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        records.push_back(std::move(fields));
    }
    return records;
}

// A row without exactly six fields gives an empty string, so the result keeps one entry per row in
// the same order.
std::vector<std::string> Addresses(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> urls;
    for (const auto& row : rows)
        urls.push_back(row.size() == 6 ? row[5] : std::string());
    return urls;
}

std::vector<std::string> Messages(const std::string& err) {
    std::vector<std::string> messages;
    std::istringstream lines(err);
    bool inMessage = false;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 only tests whether the line starts with the prefix.
        if (line.rfind("Kelo: ", 0) == 0) {
            messages.push_back(line.substr(6));
            inMessage = true;
        } else if (inMessage && line.rfind("kelo-cli: ", 0) != 0 && line.rfind("usage: ", 0) != 0) {
            messages.back() += "\n" + line; // a message's own line feeds
        } else {
            inMessage = false;
        }
    }
    return messages;
}

} // namespace kelo::e2e
