#pragma once
// One fuzz target: a parser of the core driven the way the program drives it,
// on bytes that a site, a proxy or another program may have written. Each
// target file registers itself; the fuzz driver runs the one it is linked
// with, the scaling check and the benchmarks run every page parser.

#include <string>
#include <string_view>
#include <vector>

namespace kelo::fuzz {

struct TargetDef {
    const char* name;
    // A page parser: the scaling check and the benchmarks build hostile pages
    // of growing size for it from its seeds and markers.
    bool pageParser;
    // The markers the parser looks for, in the bytes it reads them from (the
    // primary site's pages in EUC-JP, the secondary site's in Shift_JIS): the
    // mutator inserts, repeats, removes and cuts near them.
    std::vector<std::string> (*markers)();
    // Runs the parser on one input; it must return, whatever the input.
    void (*run)(std::string_view input);
};

int RegisterTarget(const TargetDef& target);
const std::vector<TargetDef>& Targets();
// The registered target of that name, or nullptr.
const TargetDef* FindTarget(std::string_view name);

} // namespace kelo::fuzz

#define KELO_FUZZ_CONCAT_(a, b) a##b
#define KELO_FUZZ_CONCAT(a, b) KELO_FUZZ_CONCAT_(a, b)
// KELO_FUZZ_TARGET({"name", pageParser, markers, run});
#define KELO_FUZZ_TARGET(...)                                                                                     \
    static const int KELO_FUZZ_CONCAT(keloFuzzTarget, __LINE__) = ::kelo::fuzz::RegisterTarget(__VA_ARGS__)
