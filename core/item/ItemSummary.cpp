#include "item/ItemSummary.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "item/ButtonBar.h"
#include "net/FetchWithRetry.h"
#include "net/JString.h"
#include "net/SiteRequests.h"
#include "net/TimeLeft.h"
#include "net/WorkingFiles.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kelo {
namespace {

// The item page's copyright footer line starts with this and ends in "<BR>";
// the notice between them is the site's and may change with the year.
constexpr std::string_view ITEM_PAGE_FOOTER_MARKER = "<HR><SMALL>";
constexpr std::string_view ITEM_PAGE_FOOTER_END = "<BR>";

struct SavedPart {
    long begin = -1;
    long end = -1;
};

// The item page's footer: the first start marker with "<BR>" after it on the
// same line. One pass: when the first "<BR>" after a marker lies beyond its
// line, no later marker on that line can have one either, so the search goes
// on from the next line; the "<BR>" found is kept while markers lie before it.
long FindFooter(std::string_view page, long from) {
    std::size_t nextEnd = std::string_view::npos; // the first "<BR>" at or after the marker
    bool endSearched = false;
    for (long at = FindMarker(page, ITEM_PAGE_FOOTER_MARKER, from); at >= 0;) {
        const std::size_t marker = static_cast<std::size_t>(at);
        const std::size_t lineEnd = std::min(page.find('\n', marker), page.size());
        if (!endSearched || (nextEnd != std::string_view::npos && nextEnd < marker)) {
            nextEnd = page.find(ITEM_PAGE_FOOTER_END, marker);
            endSearched = true;
        }
        if (nextEnd == std::string_view::npos)
            return -1; // no "<BR>" anywhere after this marker
        if (nextEnd + ITEM_PAGE_FOOTER_END.size() <= lineEnd)
            return at;
        if (lineEnd == page.size())
            return -1;
        at = FindMarker(page, ITEM_PAGE_FOOTER_MARKER, static_cast<long>(lineEnd + 1));
    }
    return -1;
}

// Each marker is searched from where the previous one was found.
SavedPart FindSavedPart(std::string_view page, SummaryMode mode) {
    SavedPart part;
    switch (mode) {
    case SUMMARY_ITEM_PAGE: {
        const long anchor = FindMarker(page, "Q&A</a>\n</font>", 0);
        part.begin = anchor < 0 ? -1 : FindMarker(page, "<br>\n", anchor);
        part.end = part.begin < 0 ? -1 : FindFooter(page, part.begin);
        break;
    }
    case SUMMARY_BID_HISTORY: {
        const long anchor = FindMarker(page, "Q&A</a></font>", 0);
        part.begin = anchor < 0 ? -1 : FindMarker(page, "<br>\n", anchor);
        constexpr std::string_view close = "</CENTER>\n";
        const long closeAt = part.begin < 0 ? -1 : FindMarker(page, close, part.begin);
        part.end = closeAt < 0 ? -1 : closeAt + static_cast<long>(close.size());
        break;
    }
    case SUMMARY_QANDA: {
        const long heading = FindMarker(page, "<FONT SIZE=-1 color=000000>日時</FONT></TH></TR>", 0);
        part.begin = heading < 0 ? -1 : FindMarker(page, "\n", heading);
        part.end = part.begin < 0 ? -1 : FindMarker(page, "<FORM METHOD=post ACTION=", part.begin);
        break;
    }
    }
    if (part.begin < 0 || part.end < 0)
        return {};
    return part;
}

// "M月D日h時m" (the final "分" is outside the cut) as "MM/DD hh:mm" and the
// time left. A page without a usable end time gives an empty field rather
// than a line made from an impossible date.
std::string EndTimeLine(std::string_view value) {
    const auto parts = ReadPageEndParts(value);
    if (!parts)
        return {};
    const std::time_t endTime = EndTimeFromParts(parts->month, parts->day, parts->hour, parts->minute);
    if (endTime == INVALID_END_TIME)
        return {};

    char line[64];
    std::snprintf(line, sizeof line, "%02d/%02d %02d:%02d ", parts->month, parts->day, parts->hour, parts->minute);
    return line + FormatSummaryTimeLeft(endTime);
}

ItemSummaryFields ReadSummaryFields(std::string_view page) {
    ItemSummaryFields fields;
    fields.price = ValueBetween(page, "<TR><TD>現在の価格：</TD><TD><b>", " 円</b></TD></TR>");
    fields.quantity = ValueBetween(page, "<TR><TD>数量：</TD><TD>", "</TD></TR>");
    fields.desired =
        ValueBetween(page, "<b>希望落札価格：</b></TD><TD bgcolor=ffffcc><b>", " 円</b></TD></TR>");
    if (fields.desired.empty())
        fields.desired = "希望価無";
    fields.end = EndTimeLine(ValueBetween(page, "<TR><TD>終了日時：</TD><TD>", "分</TD></TR>"));
    const bool reserveNotReached =
        FindMarker(page,
                   "・設定された<b>最低落札価格</b>に<b><font color=red>まだ達していません。"
                   "</font></b><br>",
                   0) >= 0;
    fields.reserve = reserveNotReached ? "有" : " ";
    return fields;
}

bool SavePart(const std::string& path, std::string_view part) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(part.data(), 1, part.size(), file) == part.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string ShowItemSummary(std::string_view url, SummaryMode mode, ButtonBar& bar) {
    NetworkOperation operation;
    if (!operation.Started())
        return {};

    std::string server;
    std::string object;
    std::string page;
    constexpr const char* FETCH_FAILED = "htmlﾌｧｲﾙの取得に失敗しました(070002)";
    if (!ParseUrl(url, server, object)) {
        // No page to fetch again: Retry could only fail the same way.
        ShowMessageBox(FETCH_FAILED, MessageIcon::Exclamation, MessageButtons::AbortRetryIgnore);
        return {};
    }
    if (!FetchPageWithRetry(server, object, page, FETCH_FAILED))
        return {};
    ConvertEucToSjis(page);

    const SavedPart part = FindSavedPart(page, mode);
    if (part.begin < 0) {
        ShowMessageBox("htmlﾌｧｲﾙの解析に失敗しました(070004)", MessageIcon::Exclamation,
                       MessageButtons::AbortRetryIgnore);
        WriteDumpFile(DUMP_ERR_070004, page);
        return {};
    }

    const std::string path = GetCacheFolder() + "/" + ItemIdFromUrl(object);
    // A file that cannot be written must not let the browser show an older
    // copy of it as if it were this page, nor the fields run ahead of it.
    if (!SavePart(path, std::string_view(page).substr(static_cast<std::size_t>(part.begin),
                                                      static_cast<std::size_t>(part.end - part.begin))))
        return {};
    // The bid history and the questions carry no summary: the fields stay
    // those of the item's own page rather than go blank beside it.
    if (mode == SUMMARY_ITEM_PAGE)
        bar.SetSummaryFields(ReadSummaryFields(page));
    return path;
}

std::string ShowItemSummaryUrl(std::string_view url, ButtonBar& bar) {
    return ShowItemSummary(url, SUMMARY_ITEM_PAGE, bar);
}

} // namespace kelo
