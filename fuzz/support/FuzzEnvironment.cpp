/*
 * Prepares the process-wide setting the fuzz targets run in and holds their registry, which
 * FindTarget searches by name. SetUpEnvironment makes a temporary folder current and installs
 * in-memory settings, a message box that always answers Ok, a fixed clock and a served page list.
 * While pages are served, every wrapped FetchPage call takes the next page instead of going to the
 * network. TearDownEnvironment undoes each of these, returns to the earlier folder and removes the
 * temporary one.
 */
#include "FuzzEnvironment.h"

#include "FuzzTarget.h"
#include "base/MemorySettingsStore.h"
#include "base/MessageBox.h"
#include "base/SettingsStore.h"
#include "collections/Favorites.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/TimeLeft.h"
#include "net/WorkingFiles.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace kelo::fuzz {
namespace {

std::string gWork;
bool gServing = false;
std::vector<std::string> gPages;
std::size_t gNextPage = 0;
int gFetches = 0;
// The process that created the work folder; only it may delete the folder.
pid_t gOwner = 0;
std::string gPreviousFolder;

class SilentMessageBox : public MessageBoxPort {
public:
    MessageAnswer ShowMessage(std::string_view, MessageIcon, MessageButtons) override { return MessageAnswer::Ok; }
};

void RemoveWorkFolder() {
    // A forked child leaves the folder to the process that made it.
    if (!gWork.empty() && getpid() == gOwner) {
        std::error_code ignored;
        std::filesystem::remove_all(gWork, ignored);
    }
}

// A function-local static, so targets registered from static initializers in other files find the
// vector built, whatever the order of initialization.
std::vector<TargetDef>& Registry() {
    static std::vector<TargetDef> targets;
    return targets;
}

} // namespace

int RegisterTarget(const TargetDef& target) {
    Registry().push_back(target);
    return static_cast<int>(Registry().size());
}

const std::vector<TargetDef>& Targets() { return Registry(); }

const TargetDef* FindTarget(std::string_view name) {
    for (const TargetDef& target : Registry())
        if (name == target.name)
            return &target;
    return nullptr;
}

void SetUpEnvironment() {
    // A second call while the environment is up does nothing, so the folder and the atexit owner
    // stay those of the first call.
    if (!gWork.empty())
        return;
    char previous[4096];
    // If getcwd fails, for instance on a path longer than the buffer, teardown returns to the root
    // folder instead.
    gPreviousFolder = getcwd(previous, sizeof previous) ? previous : "/";
    char folder[] = "/tmp/kelo-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
        std::perror("kelo fuzz: working folder");
        std::exit(2);
    }
    gWork = folder;
    gOwner = getpid();
    static bool removalRegistered = false;
    // The flag keeps the exit handler from being registered again when setup runs again after a
    // teardown.
    if (!removalRegistered)
        std::atexit(RemoveWorkFolder);
    removalRegistered = true;
    SetProgramPathForTests(gWork + "/kelo");
    std::filesystem::create_directories(gWork + "/favorites");
    Favorites::SetFavoritesDirForTests(gWork + "/favorites");
    static MemorySettingsStore profile;
    SetProfile(profile);
    static SilentMessageBox messages;
    SetMessageBoxPort(messages);
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 5;
    noon.tm_mday = 10;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    // mktime reads the fields as local time, and tm_isdst = -1 lets it decide daylight saving, so
    // every call of the clock returns this one moment.
    const std::time_t now = std::mktime(&noon);
    SetClock([now] { return now; });

    // The fetch must be the served input, never the network: a changed
    // FetchPage signature would escape the link-time wrap silently.
    ServePages({"probe"});
    std::string page;
    if (!FetchPage("probe.test", "/", page) || page != "probe") {
        std::fprintf(stderr, "kelo fuzz: FetchPage is not wrapped (see fuzz/CMakeLists.txt)\n");
        std::exit(2);
    }
}

void TearDownEnvironment() {
    if (gWork.empty())
        return;
    StopServing();
    SetClock(nullptr);
    ResetMessageBoxPort();
    static MemorySettingsStore emptyProfile;
    SetProfile(emptyProfile);
    SetProgramPathForTests("");
    Favorites::SetFavoritesDirForTests("");
    // The folder is left before it is removed, so the process never stays inside a deleted
    // directory.
    if (chdir(gPreviousFolder.c_str()) != 0)
        std::perror("kelo fuzz: back to the working folder");
    RemoveWorkFolder();
    gWork.clear();
}

const std::string& WorkFolder() { return gWork; }

void ServePages(std::vector<std::string> pages) {
    gServing = true;
    gPages = std::move(pages);
    gNextPage = 0;
    // Each new page list restarts both the page cursor and the FetchesMade count.
    gFetches = 0;
}

void ServeInput(std::string_view input) {
    std::vector<std::string> pages;
    // Splits on every separator; an input with no separator is one page, an empty input is one
    // empty page, and a trailing separator adds a final empty page.
    for (;;) {
        const std::size_t cut = input.find(PAGE_SEPARATOR);
        pages.emplace_back(input.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        input.remove_prefix(cut + PAGE_SEPARATOR.size());
    }
    ServePages(std::move(pages));
}

int FetchesMade() { return gFetches; }

void StopServing() {
    gServing = false;
    gPages.clear();
}

// The link-time replacement of kelo::FetchPage (ld --wrap): the next served
// page, or the real fetch while nothing is served (the benchmarks' own
// listings go to a loopback site).
bool RealFetchPage(std::string_view server, std::string_view object, std::string& page) asm(
    "__real__ZN4kelo9FetchPageESt17basic_string_viewIcSt11char_traitsIcEES3_RNSt7__cxx1112basic_stringIcS2_SaIcEEE");
bool ServedFetchPage(std::string_view server, std::string_view object, std::string& page) asm(
    "__wrap__ZN4kelo9FetchPageESt17basic_string_viewIcSt11char_traitsIcEES3_RNSt7__cxx1112basic_stringIcS2_SaIcEEE");
bool ServedFetchPage(std::string_view server, std::string_view object, std::string& page) {
    if (!gServing)
        return RealFetchPage(server, object, page);
    // A fetch past the last page still counts and clears the page before it fails.
    ++gFetches;
    page.clear();
    if (gNextPage >= gPages.size())
        return false;
    page = gPages[gNextPage++];
    return true;
}

std::string ToEuc(std::string_view sjis) {
    std::string out;
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        // A lead byte with a byte after it is converted as a pair. A lone lead byte at the end is
        // copied unchanged by the final branch.
        if (IsSjisLeadByte(byte) && i + 1 < sjis.size()) {
            unsigned char euc[2];
            SjisToEuc(byte, static_cast<unsigned char>(sjis[i + 1]), euc);
            out.push_back(static_cast<char>(euc[0]));
            out.push_back(static_cast<char>(euc[1]));
            ++i;
        } else if (byte >= 0xA1 && byte <= 0xDF) {
            out.push_back(static_cast<char>(0x8E));
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A file that cannot be opened is skipped without any report.
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

Ports::Ports() = default;
Ports::~Ports() = default;

} // namespace kelo::fuzz
