/*
 * Builds hostile page shapes and times a parser on them. BasePage picks the largest seed file,
 * HostileShapes grows it with Repeated and cuts markers out with Without, naming each shape
 * through Printable, and the two timers read this thread's CPU clock around one run.
 */
#include "HostilePages.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <time.h>

namespace kelo::fuzz {
namespace {

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Appends whole copies until the length reaches size, so it overshoots by less than one unit: "ab"
// with size 5 gives "ababab". An empty unit returns empty instead of looping forever.
std::string Repeated(const std::string& unit, std::size_t size) {
    std::string out;
    if (unit.empty())
        return out;
    out.reserve(size + unit.size());
    while (out.size() < size)
        out += unit;
    return out;
}

// Drops each non-overlapping occurrence, searching on from the end of the last: "a<b>c<b>" without
// "<b>" is "ac". The marker must be non-empty, which HostileShapes ensures.
std::string Without(std::string text, const std::string& marker) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
        out.append(text, from, at - from);
        from = at + marker.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string Printable(const std::string& marker) {
    std::string out;
    for (char c : marker) {
        if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            out += '.';
        else
            out += c;
    }
    // Names over 24 characters are cut to 24 plus "~".
    return out.size() > 24 ? out.substr(0, 24) + "~" : out;
}

} // namespace

std::string BasePage(const std::string& corpusRoot, const TargetDef& target) {
    std::string best;
    std::error_code error;
    // With the error_code overload a missing folder yields no entries instead of throwing, so the
    // result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(corpusRoot + "/" + target.name, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (page.size() > best.size())
            best = std::move(page);
    }
    return best;
}

std::vector<HostileShape> HostileShapes(const std::string& base, const std::vector<std::string>& markers,
                                        std::size_t size) {
    std::vector<HostileShape> shapes;
    const std::string repeated = Repeated(base, size);
    shapes.push_back({"page repeated", repeated});
    for (const std::string& marker : markers) {
        if (marker.empty())
            continue;
        const std::string name = "\"" + Printable(marker) + "\"";
        if (repeated.find(marker) != std::string::npos) {
            std::string without = Without(Repeated(base, size), marker);
            shapes.push_back({name + " removed", without});
            shapes.push_back({name + " only at the end", without + marker});
        }
        // A marker absent from base gives npos, which the min turns into the page's middle, so the
        // run is inserted there: position 500 for a 1000-byte base.
        const std::size_t first = std::min(base.find(marker), base.size() / 2);
        const std::string run = Repeated(marker, size);
        shapes.push_back({name + " repeated", base.substr(0, first) + run + base.substr(first)});
        shapes.push_back({name + " repeated, then a line end", base.substr(0, first) + run + "\n" + base.substr(first)});
    }
    return shapes;
}

double SecondsToParse(const TargetDef& target, const std::string& page) {
    const double start = ThreadCpuSeconds();
    target.run(page);
    return ThreadCpuSeconds() - start;
}

double SecondsForMemmem(const std::string& page) {
    static const char NEEDLE[] = "<kelo-absent-marker>";
    const double start = ThreadCpuSeconds();
    const void* found = memmem(page.data(), page.size(), NEEDLE, sizeof NEEDLE - 1);
    // The empty asm takes found as an input and clobbers memory, so the search result counts as
    // used and the call stays between the two clock reads.
    asm volatile("" : : "r"(found) : "memory");
    return ThreadCpuSeconds() - start;
}

} // namespace kelo::fuzz
