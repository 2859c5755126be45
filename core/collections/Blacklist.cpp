#include "collections/Blacklist.h"

#include "net/AtomicFile.h"
#include "net/JString.h"

#include <cstdio>
#include <cstring>

namespace kelo {
namespace {
constexpr int PIECE_BYTES = 254;
}

void Blacklist::Load(const std::string& path) {
    path_ = path;
    entries_.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    char piece[PIECE_BYTES + 1];
    while (std::fgets(piece, sizeof piece, file))
        entries_.emplace_back(piece, std::strlen(piece));
    std::fclose(file);
}

// The title is looked for inside each line, not the line inside the title: a
// line holding a whole title hides exactly that title and the titles that are
// some part of the line.
bool Blacklist::IsBlackTitle(std::string_view title) const {
    if (!enabled_ || title.empty())
        return false;
    for (const std::string& entry : entries_)
        if (FindMarker(entry, title, 0) >= 0)
            return true;
    return false;
}

std::vector<std::string> Blacklist::Titles() const {
    std::vector<std::string> titles;
    for (const std::string& entry : entries_) {
        std::string title = entry;
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
            title.pop_back();
        if (!title.empty())
            titles.push_back(std::move(title));
    }
    return titles;
}

bool Blacklist::SaveTitles(const std::vector<std::string>& titles) {
    std::vector<std::string> entries;
    std::string content;
    for (const std::string& title : titles) {
        // A line break inside a title would split it into two entries.
        std::string line;
        for (char c : title)
            if (c != '\r' && c != '\n')
                line += c;
        if (line.empty())
            continue;
        line += "\r\n";
        content += line;
        entries.push_back(std::move(line));
    }
    if (!WriteFileAtomically(path_, content))
        return false;
    entries_ = std::move(entries);
    return true;
}

bool Blacklist::AddTitle(std::string_view title) {
    if (title.empty())
        return false;
    std::vector<std::string> titles = Titles();
    for (const std::string& listed : titles)
        if (listed == title)
            return true;
    titles.emplace_back(title);
    return SaveTitles(titles);
}

} // namespace kelo
