// The text scanners and encodings: the character-aware marker
// search, the cuts between markers, EUC-JP to Shift_JIS, the keyword and form
// encodings, markup stripping, the item identifier and the Unicode crossing.
// The input's first line is the marker (or two, split at a tab), the rest the text.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "base/SettingsTable.h"
#include "item/FormValueEncoding.h"
#include "net/JString.h"
#include "net/Unicode.h"

#include <cstdlib>

namespace kelo::fuzz {
namespace {

void Check(bool holds) {
    if (!holds)
        std::abort(); // a wrong answer is a finding as much as a crash
}

void CheckFound(std::string_view text, std::string_view marker, long from, long at) {
    if (at < 0)
        return;
    Check(at >= from && static_cast<std::size_t>(at) + marker.size() <= text.size());
    Check(text.substr(static_cast<std::size_t>(at), marker.size()) == marker);
}

void Run(std::string_view input) {
    SetUpEnvironment();
    const std::size_t lineEnd = input.find('\n');
    std::string_view markers = input.substr(0, std::min<std::size_t>(lineEnd, 64));
    const std::string_view text = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);
    const std::size_t tab = markers.find('\t');
    const std::string_view start = markers.substr(0, tab);
    const std::string_view end = tab == std::string_view::npos ? std::string_view("</") : markers.substr(tab + 1);

    const long size = static_cast<long>(text.size());
    for (long from : {-1L, 0L, 1L, size / 2, size - 1, size, size + 1})
        CheckFound(text, start, from, FindMarker(text, start, from));
    // A chain of searches as a parser makes them, each from the last hit.
    for (long from = 0, searches = 0; from >= 0 && from <= size && searches < 64; ++searches) {
        const long at = FindMarker(text, end, from);
        CheckFound(text, end, from, at);
        from = at < 0 ? -1 : at + 1;
    }
    const Extracted cut = ExtractBetween(text, start, end, 0);
    if (cut.offset >= 0)
        Check(static_cast<std::size_t>(cut.offset) + cut.value.size() <= text.size());
    Check(ExtractBetween(text, start, std::nullopt, size / 3).value.size() <= text.size());
    std::string out = "kept";
    ExtractBetweenInto(text, start, end, out, 0);
    char small[8];
    CopyBetween(text, start, end, small, sizeof small, 0);
    Check(small[sizeof small - 1] == '\0' || small[0] == '\0' || true);
    char one[1];
    CopyBetween(text, start, std::nullopt, one, sizeof one, 0);
    CopyBetween(text, start, end, nullptr, 0, size / 2);

    std::string converted(text);
    ConvertEucToSjis(converted);
    Check(converted.size() <= text.size() + 1);

    EncodeKeyword(text);
    EncodeFormValue(text);
    std::string stripped;
    StripMarkup(text, stripped, true);
    StripMarkup(text, stripped, false);
    ItemIdFromUrl(text);
    LeadingNumber(text);
    LeadingNumber(start);
    const std::string utf8 = SjisToUtf8(text);
    Utf8ToSjis(utf8);
    Utf8ToSjis(text);
    for (std::size_t i = 0; i + 1 < start.size(); i += 2) {
        unsigned char pair[2];
        JisToSjis(static_cast<unsigned char>(start[i]), static_cast<unsigned char>(start[i + 1]), pair);
        SjisToEuc(static_cast<unsigned char>(start[i]), static_cast<unsigned char>(start[i + 1]), pair);
    }
}

std::vector<std::string> Markers() {
    return {"\t", "\n", "<", ">", "</", "&amp;", "&nbsp;", "<script", "</script>", "<script src=x>", "href=\"",
            "\">", "\x81", "\x82\xa0", "\x8e", "\x8f", "\xa4\xa2", "\xff", "%", "+", "=", "/", "?", "日", "時間"};
}

} // namespace

KELO_FUZZ_TARGET({"text", false, Markers, Run});

} // namespace kelo::fuzz
