/*
 * Turns the favourites and their stored values into a CSV file or an HTML page.
 * CollectFavoriteRecords joins each listed name with its shortcut URL and the store's values. Both
 * formats take their cells from RowFields in the same column order as HEADINGS. ExportFavorites
 * picks the format by the path's ending, writes it through WriteFileAtomically, and then widens
 * the file's permissions to the user's usual ones.
 */
#include "collections/FavoritesExport.h"

#include "collections/Favorites.h"
#include "net/AtomicFile.h"
#include "net/SiteClock.h"
#include "net/Unicode.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace kelo {
namespace {

// Written first in the CSV so that spreadsheet programs detect UTF-8.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The column headings, UTF-8 as the file is.
constexpr const char* HEADINGS[] = {"\xE5\x90\x8D\xE5\x89\x8D", // 名前
                                    "URL",
                                    "\xE7\x8F\xBE\xE5\x9C\xA8\xE4\xBE\xA1\xE6\xA0\xBC", // 現在価格
                                    "\xE5\x85\xA5\xE6\x9C\xAD\xE4\xBB\xB6\xE6\x95\xB0", // 入札件数
                                    "\xE7\xB5\x82\xE4\xBA\x86\xE6\x97\xA5\xE6\x99\x82", // 終了日時
                                    "\xE7\x8A\xB6\xE6\x85\x8B",                         // 状態
                                    "\xE8\xAA\xBF\xE6\x9F\xBB\xE6\x97\xA5\xE6\x99\x82"}; // 調査日時

// A spreadsheet program runs a cell that starts with one of these as a
// formula; a name taken from an item title must stay text.
bool StartsLikeFormula(std::string_view text) {
    // The caller puts an apostrophe before such a name.
    return !text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' ||
                             text.front() == '@');
}

// A field is quoted only when it holds a comma, a quote, CR or LF, and each inner quote is
// doubled. Example: a"b,c becomes "a""b,c".
std::string CsvField(std::string text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Cells by index: 0 name, 1 URL, 2 price, 3 bids, 4 end, 5 state, 6 checked at. FavoritesHtml
// relies on these positions.
std::vector<std::string> RowFields(const FavoriteRecord& record) {
    const FavoriteValues& values = record.values;
    std::string name = SjisToUtf8(record.name);
    if (StartsLikeFormula(name))
        name.insert(0, "'");
    return {name,
            values.url,
            SjisToUtf8(values.price),
            SjisToUtf8(values.bids),
            FormatLocalTime(values.endMs),
            SjisToUtf8(FavoriteStateText(values.state)),
            FormatLocalTime(values.checkedMs, true)};
}

std::string Html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Only a web address becomes a link: a shortcut may hold anything.
bool IsWebAddress(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

// The suffix must be given in lower case, since only the text is lowered. For example, "LIST.HTML"
// matches ".html".
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

} // namespace

std::vector<FavoriteRecord> CollectFavoriteRecords(Favorites& favorites, const FavoriteValuesStore& store) {
    std::vector<FavoriteRecord> records;
    for (const std::string& name : favorites.ListFavorites()) {
        FavoriteRecord record;
        record.name = name;
        const std::string url = favorites.ReadFavoriteUrl(name);
        // A favourite that was never read keeps default values, but its URL is set all the same.
        if (const FavoriteValues* values = store.Find(url))
            record.values = *values;
        record.values.url = url;
        records.push_back(std::move(record));
    }
    return records;
}

std::string FavoritesCsv(const std::vector<FavoriteRecord>& records) {
    std::string out(UTF8_BOM);
    const auto line = [&out](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            out += CsvField(fields[i]);
        }
        out += "\r\n";
    };
    // The header row goes through the same quoting as the data rows.
    line(std::vector<std::string>(std::begin(HEADINGS), std::end(HEADINGS)));
    for (const FavoriteRecord& record : records)
        line(RowFields(record));
    return out;
}

std::string FavoritesHtml(const std::vector<FavoriteRecord>& records, long long nowMs) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\">\n<title>Kelo "
                      "\xE3\x81\x8A\xE6\xB0\x97\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8A</title>\n" // お気に入り
                      "<style>\nbody { font-family: sans-serif; }\ntable { border-collapse: collapse; }\n"
                      "th, td { border: 1px solid #999; padding: 2px 6px; }\ntd.n { text-align: right; }\n"
                      "</style>\n</head>\n<body>\n";
    out += "<h1>Kelo \xE3\x81\x8A\xE6\xB0\x97\xE3\x81\xAB\xE5\x85\xA5\xE3\x82\x8A</h1>\n<p>" +
           Html(FormatLocalTime(nowMs, true)) + "</p>\n<table>\n<tr>";
    // The URL column is not shown; the URL becomes the link on the name instead.
    for (const char* heading : HEADINGS)
        if (std::string_view(heading) != "URL")
            out += "<th>" + std::string(heading) + "</th>";
    out += "</tr>\n";
    for (const FavoriteRecord& record : records) {
        std::vector<std::string> fields = RowFields(record);
        // The apostrophe guard is undone here, so the page shows the name as it is.
        fields[0] = SjisToUtf8(record.name); // no spreadsheet reads the page
        const std::string name = Html(fields[0]);
        out += "<tr><td>";
        // Anything that is not an http or https address is shown as plain text.
        out += IsWebAddress(record.values.url) ? "<a href=\"" + Html(record.values.url) + "\">" + name + "</a>" : name;
        out += "</td><td class=\"n\">" + Html(fields[2]) + "</td><td class=\"n\">" + Html(fields[3]) + "</td><td>" +
               Html(fields[4]) + "</td><td>" + Html(fields[5]) + "</td><td>" + Html(fields[6]) + "</td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

bool ExportFavorites(const std::string& path, Favorites& favorites) {
    FavoriteValuesStore store;
    store.Load();
    const std::vector<FavoriteRecord> records = CollectFavoriteRecords(favorites, store);
    // Any other ending, including none, gives CSV.
    const bool html = EndsWithNoCase(path, ".htm") || EndsWithNoCase(path, ".html");
    if (!WriteFileAtomically(path, html ? FavoritesHtml(records, SiteNowMs()) : FavoritesCsv(records)))
        return false;
    // A file to share is readable as any new file of the user's is, not
    // only by its owner as the temporary file it was written through.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(path.c_str(), 0666 & ~mask);
    return true;
}

} // namespace kelo
