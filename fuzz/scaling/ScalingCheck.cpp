// The scaling check: every page parser on hostile pages of 64 KB, 256 KB and
// 1 MB (HostilePages.h). It fails when a parser's time grows clearly faster
// than linearly: the 1 MB page taking more than 8 times the 256 KB one (4
// is linear). Built optimised and without sanitizers; times are this thread's
// CPU time, best of three, and shapes under a noise floor at 1 MB pass
// without the comparison, so two busy shared cores do not make it fail.
//
//   kelo_scaling_check [--all] CORPUS_DIR [TARGET...]    (--all: every shape's 1 MB time too)

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "HostilePages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kelo::fuzz;

constexpr double NOISE_FLOOR_SECONDS = 0.02; // at 1 MB
constexpr double MAX_GROWTH = 8.0;           // 1 MB over 256 KB; linear is 4
constexpr int TRIES = 3;

double Best(const TargetDef& target, const std::string& page) {
    double best = 1e9;
    for (int i = 0; i < TRIES; ++i)
        best = std::min(best, SecondsToParse(target, page));
    return best;
}

} // namespace

int main(int argc, char** argv) {
    const bool all = argc > 1 && std::string(argv[1]) == "--all";
    if (all) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelo_scaling_check CORPUS_DIR [TARGET...]\n");
        return 2;
    }
    const std::string corpus = std::filesystem::absolute(argv[1]).string(); // before the working folder changes
    const std::vector<std::string> only(argv + 2, argv + argc);
    SetUpEnvironment();

    int failures = 0;
    int checked = 0;
    std::printf("%-20s %-44s %9s %9s %9s %7s\n", "parser", "shape", "64KB ms", "256KB ms", "1MB ms", "growth");
    for (const TargetDef& target : Targets()) {
        if (!target.pageParser || (!only.empty() && std::find(only.begin(), only.end(), target.name) == only.end()))
            continue;
        const std::string base = BasePage(corpus, target);
        if (base.empty()) {
            std::printf("%-20s no seed page in %s/%s\n", target.name, corpus.c_str(), target.name);
            ++failures;
            continue;
        }
        const std::vector<std::string> markers = target.markers();
        const std::vector<HostileShape> large = HostileShapes(base, markers, 1u << 20);
        const std::vector<HostileShape> medium = HostileShapes(base, markers, 1u << 18);
        const std::vector<HostileShape> small = HostileShapes(base, markers, 1u << 16);
        double worst = 0;
        std::string worstShape;
        for (std::size_t shape = 0; shape < large.size(); ++shape) {
            ++checked;
            double atLarge = SecondsToParse(target, large[shape].page);
            if (atLarge > worst) {
                worst = atLarge;
                worstShape = large[shape].name;
            }
            if (all)
                std::printf("%-20s %-44s %9s %9s %9.2f\n", target.name, large[shape].name.c_str(), "", "",
                            atLarge * 1e3);
            if (atLarge < NOISE_FLOOR_SECONDS)
                continue;
            atLarge = Best(target, large[shape].page);
            if (atLarge < NOISE_FLOOR_SECONDS)
                continue;
            const double atMedium = Best(target, medium[shape].page);
            const double atSmall = Best(target, small[shape].page);
            const double growth = atLarge / std::max(atMedium, 1e-6);
            const bool fails = growth > MAX_GROWTH;
            failures += fails ? 1 : 0;
            std::printf("%-20s %-44s %9.2f %9.2f %9.2f %6.1fx%s\n", target.name, large[shape].name.c_str(),
                        atSmall * 1e3, atMedium * 1e3, atLarge * 1e3, growth, fails ? "  SUPER-LINEAR" : "");
        }
        std::printf("%-20s %zu shapes; slowest at 1 MB: %s, %.2f ms\n", target.name, large.size(), worstShape.c_str(),
                    worst * 1e3);
    }
    TearDownEnvironment();
    std::printf("%d passed, %d failed\n", std::max(checked - failures, 0), failures);
    return failures == 0 ? 0 : 1;
}
