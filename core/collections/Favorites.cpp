#include "collections/Favorites.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "net/AtomicFile.h"
#include "item/AddFavoriteDialog.h"
#include "item/Browser.h"
#include "item/ButtonBar.h"
#include "item/ItemOpening.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteRequests.h"
#include "net/Unicode.h"
#include "net/WorkingFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kelo {
namespace {

namespace fs = std::filesystem;

std::string gFavoritesDirForTests;

constexpr std::string_view SHORTCUT_EXTENSION = ".url";
// A file name may hold 255 bytes: the name, ".url" and, while it is written,
// the temporary file's suffix of seven.
constexpr std::size_t MAX_NAME_BYTES = 255 - SHORTCUT_EXTENSION.size() - 7;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsShortcutFileName(std::string_view fileName) {
    return fileName.size() >= SHORTCUT_EXTENSION.size() &&
           EqualsIgnoringCase(fileName.substr(fileName.size() - SHORTCUT_EXTENSION.size()),
                              SHORTCUT_EXTENSION);
}

// Bytes a Windows file name may not hold beside the separators: a favourite
// named here must still open where the folder is shared with Windows.
bool IsForbiddenOnWindows(unsigned char byte) {
    return byte == ':' || byte == '*' || byte == '?' || byte == '"' || byte == '<' || byte == '>' || byte == '|';
}

// Path separators of either platform, the other bytes a Windows name may not
// hold and control bytes become "_"; a "\" that is the second byte of a
// Shift_JIS character stays, being no separator.
std::string ReplaceUnsafeBytes(std::string_view name) {
    std::string out;
    for (std::size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (IsSjisLeadByte(byte) && at + 1 < name.size()) {
            out += name.substr(at, 2);
            ++at;
        } else if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F || IsForbiddenOnWindows(byte)) {
            out += '_';
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// Cuts a name to the file system's limit, counted in the bytes of its file
// name, without splitting a character.
std::string FitName(std::string name) {
    std::size_t keep = 0;
    std::size_t fileBytes = 0;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t width = IsSjisLeadByte(static_cast<unsigned char>(name[at])) ? 2 : 1;
        fileBytes += SjisToUtf8(std::string_view(name).substr(at, width)).size();
        if (fileBytes > MAX_NAME_BYTES)
            break;
        at += width;
        keep = at;
    }
    name.resize(keep);
    return name;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

// A favourite's file name is its display name in the file system's encoding
// (UTF-8), so that file managers and other programs read it.
std::string FileNameOf(std::string_view name) { return SjisToUtf8(name); }

// The display name of a file name: UTF-8 as written now, or the Shift_JIS
// bytes older versions wrote, which are taken as they are.
std::string DisplayNameOf(std::string_view fileName) {
    if (IsUtf8(fileName)) {
        std::string name = Utf8ToSjis(fileName);
        if (SjisToUtf8(name) == fileName)
            return name;
    }
    return std::string(fileName);
}

bool IsUsableName(std::string_view name) {
    return !name.empty() && name != "." && name != "..";
}

// A display name handed back by a front end stays inside the folder.
bool StaysInFolder(std::string_view name) {
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The shortcut file of a display name: "name.url" with the name in UTF-8 or,
// from an older version, in Shift_JIS, or a file another program wrote with
// the extension in other letters.
std::string FindShortcutFile(const std::string& folder, std::string_view name) {
    if (!StaysInFolder(name))
        return {};
    std::error_code error;
    for (const std::string& fileName : {FileNameOf(name), std::string(name)}) {
        const std::string exact = folder + "/" + fileName + std::string(SHORTCUT_EXTENSION);
        if (fs::is_regular_file(exact, error))
            return exact;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        if (IsShortcutFileName(fileName) &&
            DisplayNameOf(std::string_view(fileName).substr(0, fileName.size() - SHORTCUT_EXTENSION.size())) == name)
            return it->path().string();
    }
    return {};
}

// The URL key of the [InternetShortcut] section, read the way the platform's
// profile reader does: names in any letter case, the value trimmed and
// unquoted.
std::string ShortcutUrl(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string line;
    bool inSection = false;
    while (std::getline(file, line)) {
        const std::string_view text = Trim(line);
        if (!text.empty() && text.front() == '[') {
            const std::size_t close = text.find(']');
            inSection = close != std::string_view::npos &&
                        EqualsIgnoringCase(Trim(text.substr(1, close - 1)), "InternetShortcut");
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!inSection || equals == std::string_view::npos ||
            !EqualsIgnoringCase(Trim(text.substr(0, equals)), "URL"))
            continue;
        std::string_view value = Trim(text.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return {};
}

std::string ShortcutText(std::string_view url) {
    // A line break inside the URL would add keys of its own to the file.
    std::string clean;
    for (char c : url)
        if (c != '\r' && c != '\n')
            clean += c;
    return "[DEFAULT]\r\nBASEURL=" + clean + "\r\n[InternetShortcut]\r\nURL=" + clean + "\r\n";
}

} // namespace

std::string Favorites::GetFavoritesDir() {
    std::string folder = gFavoritesDirForTests;
    if (folder.empty()) {
        const char* home = std::getenv("USERPROFILE");
        if (home == nullptr || *home == '\0')
            home = std::getenv("HOME");
        folder = std::string(home == nullptr ? "" : home) + "/Favorites/Kelo";
    }
    std::error_code error;
    if (!fs::exists(folder, error)) {
        // The Favorites folder itself is no fixture of this platform, so it is
        // made along with ours.
        fs::create_directories(folder, error);
        if (error)
            ShowMessageBox("お気に入りﾃﾞｨﾚｸﾄﾘの作成に失敗しました(001004)", MessageIcon::Exclamation,
                           MessageButtons::Ok);
    }
    return folder;
}

void Favorites::SetFavoritesDirForTests(const std::string& folder) {
    gFavoritesDirForTests = folder;
}

std::string Favorites::SafeFavoriteName(std::string_view name, std::string_view url) {
    std::string safe = FitName(ReplaceUnsafeBytes(Trim(name)));
    if (IsUsableName(safe))
        return safe;
    safe = FitName(ReplaceUnsafeBytes(Trim(ItemIdFromUrl(url))));
    if (IsUsableName(safe))
        return safe;
    return "お気に入り";
}

std::string Favorites::SaveFavorite(std::string_view url, std::string_view name) {
    const std::string folder = GetFavoritesDir();
    std::string used = SafeFavoriteName(name, url);
    if (!WriteFileAtomically(folder + "/" + FileNameOf(used) + std::string(SHORTCUT_EXTENSION), ShortcutText(url)))
        used.clear();
    RefreshFavorites();
    return used;
}

std::string Favorites::RenameFavorite(std::string_view name, std::string_view newName) {
    const std::string folder = GetFavoritesDir();
    const std::string from = FindShortcutFile(folder, name);
    if (from.empty())
        return {};
    const std::string used = SafeFavoriteName(newName, ShortcutUrl(from));
    const std::string to = folder + "/" + FileNameOf(used) + std::string(SHORTCUT_EXTENSION);
    std::error_code error;
    // Another favourite of that name, in either file-name encoding, is never
    // replaced by a rename.
    const std::string taken = FindShortcutFile(folder, used);
    if (!taken.empty() && !fs::equivalent(from, taken, error))
        return {};
    if (from != to && std::rename(from.c_str(), to.c_str()) != 0)
        return {};
    RefreshFavorites();
    return used;
}

bool Favorites::DeleteFavorite(std::string_view name) {
    const std::string folder = GetFavoritesDir();
    bool removed = false;
    // An older version's Shift_JIS file of the same name goes too, or the
    // favourite would come back from it.
    for (std::string path = FindShortcutFile(folder, name); !path.empty() && std::remove(path.c_str()) == 0;
         path = FindShortcutFile(folder, name))
        removed = true;
    RefreshFavorites();
    return removed;
}

std::vector<std::string> Favorites::ListFavorites() const {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(GetFavoritesDir(), error), end; !error && it != end; it.increment(error)) {
        const std::string fileName = it->path().filename().string();
        if (IsShortcutFileName(fileName) && !it->is_directory(error))
            names.push_back(DisplayNameOf(std::string_view(fileName).substr(0, fileName.size() - SHORTCUT_EXTENSION.size())));
    }
    // A name saved again since an older version wrote it has two files, one entry.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void Favorites::RefreshFavorites() {
    const std::vector<std::string> names = ListFavorites();
    if (view_ != nullptr)
        view_->ShowFavorites(names);
}

std::string Favorites::ReadFavoriteUrl(std::string_view name) const {
    const std::string path = FindShortcutFile(GetFavoritesDir(), name);
    return path.empty() ? std::string() : ShortcutUrl(path);
}

void Favorites::OpenFavoriteFromMenu(std::string_view name, ButtonBar& bar, Browser& browser) {
    const std::string url = ReadFavoriteUrl(name);
    if (url.empty())
        return;
    // The pane and the summary fields show the favourite: so must the title
    // and the item the bid button aims at.
    OpenItemPage(url, name, bar, browser);
}

void Favorites::OpenFavoriteFromTree(std::string_view name, ButtonBar& bar, Browser& browser) {
    const std::string url = ReadFavoriteUrl(name);
    if (url.empty()) {
        ShowMessageBox("お気に入り情報の取得に失敗しました(002001)", MessageIcon::Exclamation,
                       MessageButtons::Ok);
        return;
    }
    OpenItemPage(url, name, bar, browser);
}

std::string Favorites::AddToFavorites(std::string_view url, std::string_view title,
                                      AddFavoriteDialog& dialog) {
    if (url.empty())
        return {};
    FavoriteEntry entry;
    entry.url = url;
    entry.name = title;
    if (!dialog.ShowAddFavorite(entry))
        return {};
    const std::string used = SaveFavorite(url, entry.name);
    if (entry.watchList)
        RememberItem(url);
    return used;
}

bool RememberItem(std::string_view itemUrl) {
    std::string server;
    std::string object;
    if (!WatchListRequest(itemUrl, server, object))
        return false;
    NetworkOperation operation;
    if (!operation.Started())
        return false;
    std::string page;
    if (!FetchPage(server, object, page))
        return false;
    WriteDumpFile(DUMP_ADDMYAUCTION, page);
    return true;
}

} // namespace kelo
