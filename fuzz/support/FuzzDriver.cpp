// The fuzz driver: an in-process mutational loop with coverage feedback, for
// GCC builds under AddressSanitizer and UndefinedBehaviorSanitizer (Clang's
// libFuzzer cannot build the core: its -fexec-charset takes only UTF-8).
//
//   kelo_fuzz TARGET [-seconds=N] [-runs=N] [-seed=N] [-max_len=BYTES]
//             [-slow_ms=N] [-timeout=S] [-findings=DIR] [-replay] SEEDS...
//
// SEEDS are files or folders (read recursively); every seed runs once first,
// so the committed regression inputs are checked on every run. The fuzzing
// runs in a child process; the parent watches it: a child that dies (a
// sanitizer report, a signal, an uncaught exception, the memory limit) or
// runs one input past -timeout (wall clock) is a finding, its input is saved
// in the findings folder and a new child goes on for the time left. An input
// that takes more than -slow_ms of CPU time is a finding too, saved and
// counted. The last
// line is a summary for scripts/fuzz.
//
// Coverage: the sanitized copy of the core is compiled with
// -fsanitize-coverage=trace-pc; each call lands in __sanitizer_cov_trace_pc
// below, which counts (previous block, block) pairs in a map. An input that
// reaches a new pair or a new count bucket joins the corpus.

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pthread.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// Sanitizer settings that make every fault end the child with a report.
extern "C" const char* __asan_default_options() {
    return "handle_abort=1:handle_sigill=1:handle_sigfpe=1:detect_leaks=0:allocator_may_return_null=0:"
           "malloc_limit_mb=2048:hard_rss_limit_mb=3072:abort_on_error=0:symbolize=1:print_summary=1";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

constexpr std::size_t MAP_SIZE = 1u << 16;
std::uint8_t gMap[MAP_SIZE];
std::uintptr_t gPrevious = 0;

} // namespace

extern "C" void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const std::uintptr_t block = (pc * 0x9E3779B97F4A7C15ULL) >> 48;
    ++gMap[(block ^ gPrevious) & (MAP_SIZE - 1)];
    gPrevious = block >> 1;
}

namespace kelo::fuzz {
namespace {

// Monotonic nanoseconds. (Not <chrono>: the targets' Shift_JIS literals are
// compiled with this file, and that header holds a character Shift_JIS lacks.)
long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Options {
    std::string target;
    double seconds = 10;
    long long runs = -1;
    unsigned seed = 0;
    std::size_t maxLen = 128 * 1024;
    double slowMs = 1000;
    double timeoutSeconds = 20;
    std::string findings = "fuzz-findings";
    bool replay = false;
    std::vector<std::string> seeds;
};

// What the child shares with its parent: counts, the input it runs now and
// the slowest input so far.
struct Shared {
    std::atomic<long long> execs;
    std::atomic<long long> runStartNs; // 0 while no input runs
    std::atomic<long long> slowestNs;
    std::atomic<int> slowFindings;
    std::atomic<int> corpus;
    std::atomic<int> coverage;
    std::atomic<std::size_t> inputSize;
    std::atomic<std::size_t> slowestSize;
    std::atomic<bool> seedsDone;
    // Followed by two buffers of maxLen + 1 bytes: the input, the slowest.
};

Shared* gShared = nullptr;
char* gInput = nullptr;
char* gSlowest = nullptr;
std::size_t gBufferSize = 0;


std::string Hex(std::string_view bytes) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string SaveFinding(const Options& options, const char* kind, std::string_view bytes) {
    std::filesystem::create_directories(options.findings);
    const std::string path = options.findings + "/" + kind + "-" + Hex(bytes);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<std::string> ReadSeeds(const Options& options) {
    std::vector<std::filesystem::path> files;
    for (const std::string& seed : options.seeds) {
        std::error_code error;
        if (std::filesystem::is_directory(seed, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(seed, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(seed, error)) {
            files.emplace_back(seed);
        } else {
            std::fprintf(stderr, "kelo fuzz: no seed at %s\n", seed.c_str());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// ---- the mutator ----------------------------------------------------------

class Mutator {
public:
    Mutator(unsigned seed, std::vector<std::string> markers, std::size_t maxLen)
        : random_(seed), markers_(std::move(markers)), maxLen_(maxLen) {
        markers_.erase(std::remove_if(markers_.begin(), markers_.end(), [](const std::string& m) { return m.empty(); }),
                       markers_.end());
        if (markers_.empty())
            markers_.push_back("<");
    }

    std::string Mutate(const std::string& base, const std::vector<std::string>& corpus) {
        std::string data = base;
        const int steps = 1 + static_cast<int>(Below(4));
        for (int step = 0; step < steps; ++step)
            MutateOnce(data, corpus);
        if (data.size() > maxLen_)
            data.resize(maxLen_);
        return data;
    }

    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

private:
    const std::string& Marker() { return markers_[Below(markers_.size())]; }
    std::size_t Position(const std::string& data) { return Below(data.size() + 1); }

    // An occurrence of some marker, searched from a random point; npos if none.
    std::size_t FindMarker(const std::string& data, const std::string& marker) {
        if (data.empty())
            return std::string::npos;
        std::size_t at = data.find(marker, Below(data.size()));
        if (at == std::string::npos)
            at = data.find(marker);
        return at;
    }

    std::string LongRun() {
        static const char* const UNITS[] = {"\x81", "\x82\xa0", "a", " ", "\n", "<", "0", "9", "\xa4", "\r"};
        const std::size_t length = 1 + Below(std::min<std::size_t>(maxLen_, 1u << (4 + Below(13))));
        const std::string unit = Below(2) ? std::string(Marker()) : std::string(UNITS[Below(std::size(UNITS))]);
        std::string run;
        while (run.size() < length)
            run += unit;
        return run;
    }

    std::string HugeNumber() {
        static const char* const NUMBERS[] = {"-2147483648", "-2147483649", "2147483647", "2147483648", "4294967295",
                                              "4294967296",  "99999999999999999999", "-1", "0", "00000000000000000001",
                                              "9223372036854775807", "-9223372036854775808", "65535", "65536"};
        return NUMBERS[Below(std::size(NUMBERS))];
    }

    void MutateOnce(std::string& data, const std::vector<std::string>& corpus) {
        switch (Below(16)) {
        case 0: // flip a bit
            if (!data.empty())
                data[Below(data.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1: // a random byte
            if (!data.empty())
                data[Below(data.size())] = static_cast<char>(Below(256));
            break;
        case 2: // insert a marker
            data.insert(Position(data), Marker());
            break;
        case 3: { // duplicate a marker where it stands, once or many times
            const std::string& marker = Marker();
            const std::size_t at = FindMarker(data, marker);
            if (at == std::string::npos)
                break;
            const std::size_t copies = Below(2) ? 1 : 1 + Below(maxLen_ / (4 * marker.size()) + 1);
            std::string repeated;
            for (std::size_t i = 0; i < copies && repeated.size() < maxLen_; ++i)
                repeated += marker;
            data.insert(at, repeated);
            break;
        }
        case 4: { // remove a marker, or every occurrence of it
            const std::string& marker = Marker();
            if (Below(3) == 0) {
                for (std::size_t at = data.find(marker); at != std::string::npos; at = data.find(marker, at))
                    data.erase(at, marker.size());
                break;
            }
            const std::size_t at = FindMarker(data, marker);
            if (at != std::string::npos)
                data.erase(at, marker.size());
            break;
        }
        case 5: { // truncate near a marker
            const std::size_t at = FindMarker(data, Marker());
            if (at == std::string::npos)
                break;
            const std::size_t cut = at + Below(Marker().size() + 8);
            if (cut < data.size())
                data.resize(cut > 4 && Below(2) ? cut - Below(5) : cut);
            break;
        }
        case 6: // a long run of a byte, a character or a marker
            data.insert(Position(data), LongRun());
            break;
        case 7: { // lone lead bytes: Shift_JIS, EUC-JP, at a random place or the end
            static const unsigned char LEADS[] = {0x81, 0x9F, 0xE0, 0xFC, 0x8E, 0x8F, 0xA1, 0xFE, 0xFF, 0x80};
            const char lead = static_cast<char>(LEADS[Below(std::size(LEADS))]);
            if (Below(2))
                data.push_back(lead);
            else
                data.insert(Position(data), 1, lead);
            break;
        }
        case 8: { // NUL and CR
            static const char* const CONTROLS[] = {"\r", "\r\n", "\n", "\t"};
            if (Below(2))
                data.insert(Position(data), 1, '\0');
            else
                data.insert(Position(data), CONTROLS[Below(std::size(CONTROLS))]);
            break;
        }
        case 9: { // a huge number, in place of digits or anywhere
            const std::string number = HugeNumber();
            const std::size_t digit = data.find_first_of("0123456789", Below(data.size() + 1));
            if (digit != std::string::npos && Below(2)) {
                const std::size_t end = data.find_first_not_of("0123456789", digit);
                data.replace(digit, (end == std::string::npos ? data.size() : end) - digit, number);
            } else {
                data.insert(Position(data), number);
            }
            break;
        }
        case 10: { // splice with another input
            if (corpus.empty())
                break;
            const std::string& other = corpus[Below(corpus.size())];
            const std::size_t from = Below(other.size() + 1);
            const std::size_t length = Below(other.size() - from + 1);
            data.insert(Position(data), other, from, length);
            break;
        }
        case 11: { // erase a range
            if (data.empty())
                break;
            const std::size_t at = Below(data.size());
            data.erase(at, 1 + Below(std::min<std::size_t>(data.size() - at, Below(2) ? 16 : data.size())));
            break;
        }
        case 12: { // copy a range elsewhere
            if (data.empty())
                break;
            const std::size_t at = Below(data.size());
            const std::string piece = data.substr(at, 1 + Below(std::min<std::size_t>(data.size() - at, 256)));
            data.insert(Position(data), piece);
            break;
        }
        case 13: // truncate anywhere
            if (!data.empty())
                data.resize(Below(data.size()));
            break;
        case 14: { // replace one marker by another
            const std::size_t at = FindMarker(data, Marker());
            if (at != std::string::npos)
                data.replace(at, 1 + Below(8), Marker());
            break;
        }
        default: { // repeat a line (a row) many times
            if (data.empty())
                break;
            const std::size_t start = data.rfind('\n', Below(data.size()));
            const std::size_t from = start == std::string::npos ? 0 : start + 1;
            const std::size_t end = data.find('\n', from);
            const std::string line = data.substr(from, (end == std::string::npos ? data.size() : end + 1) - from);
            if (line.empty())
                break;
            std::string repeated;
            const std::size_t copies = 1 + Below(64);
            for (std::size_t i = 0; i < copies && repeated.size() < maxLen_; ++i)
                repeated += line;
            data.insert(from, repeated);
            break;
        }
        }
    }

    std::mt19937_64 random_;
    std::vector<std::string> markers_;
    std::size_t maxLen_;
};

// ---- the child's loop ---------------------------------------------------

std::uint8_t gVirgin[MAP_SIZE];

std::uint8_t Bucket(std::uint8_t count) {
    if (count == 0)
        return 0;
    if (count <= 3)
        return static_cast<std::uint8_t>(1u << (count - 1)); // 1, 2, 4
    if (count <= 7)
        return 8;
    if (count <= 15)
        return 16;
    if (count <= 31)
        return 32;
    if (count <= 127)
        return 64;
    return 128;
}

// Whether the last run reached something new; clears the map.
bool TakeCoverage(int& coverage) {
    bool fresh = false;
    const auto* words = reinterpret_cast<const std::uint64_t*>(gMap);
    for (std::size_t word = 0; word < MAP_SIZE / 8; ++word) {
        if (words[word] == 0)
            continue;
        for (std::size_t i = word * 8; i < word * 8 + 8; ++i) {
            const std::uint8_t bucket = Bucket(gMap[i]);
            if (bucket & ~gVirgin[i]) {
                if (gVirgin[i] == 0)
                    ++coverage;
                gVirgin[i] |= bucket;
                fresh = true;
            }
        }
    }
    std::memset(gMap, 0, sizeof gMap);
    return fresh;
}

struct ChildArgs {
    const Options* options;
    const TargetDef* target;
    std::vector<std::string> seeds;
    long long deadlineNs;
};

// This thread's CPU time: a slow input is judged by the work it causes, not
// by what other processes on a shared machine take meanwhile.
long long ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double RunOne(const TargetDef& target, const std::string& input) {
    const std::size_t size = std::min(input.size(), gBufferSize - 1);
    std::memcpy(gInput, input.data(), size);
    gShared->inputSize = size;
    gShared->runStartNs = NowNs(); // the parent's time-out is on the wall clock
    const long long start = ThreadCpuNs();
    gPrevious = 0;
    target.run(input);
    const long long took = ThreadCpuNs() - start;
    gShared->runStartNs = 0;
    ++gShared->execs;
    if (took > gShared->slowestNs) {
        gShared->slowestNs = took;
        std::memcpy(gSlowest, input.data(), size);
        gShared->slowestSize = size;
    }
    return static_cast<double>(took) / 1e6;
}

void* ChildLoop(void* argument) {
    const ChildArgs& args = *static_cast<const ChildArgs*>(argument);
    const Options& options = *args.options;
    const TargetDef& target = *args.target;
    int coverage = gShared->coverage;
    std::vector<std::string> corpus;

    auto judge = [&](const std::string& input, double ms) {
        if (ms > options.slowMs) {
            ++gShared->slowFindings;
            const std::string path = SaveFinding(options, "slow", input);
            std::fprintf(stderr, "kelo fuzz: %s: slow input (%.0f ms, %zu bytes): %s\n", target.name, ms,
                         input.size(), path.c_str());
        }
    };

    // Every seed first, the regression inputs among them.
    std::memset(gMap, 0, sizeof gMap);
    for (const std::string& seed : args.seeds) {
        std::string input = seed.size() > options.maxLen ? seed.substr(0, options.maxLen) : seed;
        const double ms = RunOne(target, input);
        judge(input, ms);
        if (TakeCoverage(coverage) || corpus.empty())
            corpus.push_back(std::move(input));
    }
    if (corpus.empty())
        corpus.emplace_back();
    gShared->coverage = coverage;
    gShared->corpus = static_cast<int>(corpus.size());
    gShared->seedsDone = true;
    if (options.replay)
        return nullptr;

    Mutator mutator(options.seed ^ static_cast<unsigned>(getpid()), target.markers(), options.maxLen);
    for (long long run = 0; options.runs < 0 || run < options.runs; ++run) {
        if ((run & 15) == 0 && NowNs() >= args.deadlineNs)
            break;
        const std::string input = mutator.Mutate(corpus[mutator.Below(corpus.size())], corpus);
        const double ms = RunOne(target, input);
        judge(input, ms);
        if (TakeCoverage(coverage)) {
            corpus.push_back(input);
            gShared->coverage = coverage;
            gShared->corpus = static_cast<int>(corpus.size());
        }
    }
    return nullptr;
}

// The child runs the loop on a thread with a 1 MB stack, the size the
// product's threads have on Windows: a recursion bounded by the input shows
// here as it would there.
[[noreturn]] void RunChild(ChildArgs& args) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1u << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, ChildLoop, &args) != 0) {
        std::perror("kelo fuzz: thread");
        _exit(2);
    }
    pthread_join(thread, nullptr);
    std::fflush(nullptr);
    std::exit(0);
}

// ---- the parent ---------------------------------------------------------

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&arg](const char* name) -> const char* {
            const std::size_t length = std::strlen(name);
            return arg.compare(0, length, name) == 0 ? arg.c_str() + length : nullptr;
        };
        if (const char* v = value("-seconds="))
            options.seconds = std::atof(v);
        else if (const char* v = value("-runs="))
            options.runs = std::atoll(v);
        else if (const char* v = value("-seed="))
            options.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (const char* v = value("-max_len="))
            options.maxLen = static_cast<std::size_t>(std::atoll(v));
        else if (const char* v = value("-slow_ms="))
            options.slowMs = std::atof(v);
        else if (const char* v = value("-timeout="))
            options.timeoutSeconds = std::atof(v);
        else if (const char* v = value("-findings="))
            options.findings = v;
        else if (arg == "-replay")
            options.replay = true;
        else if (!arg.empty() && arg[0] == '-')
            return false;
        else if (options.target.empty())
            options.target = arg;
        else
            options.seeds.push_back(arg);
    }
    return !options.target.empty() && options.maxLen > 0;
}

void Usage() {
    std::fprintf(stderr, "usage: kelo_fuzz TARGET [-seconds=N] [-runs=N] [-seed=N] [-max_len=BYTES] [-slow_ms=N]\n"
                         "                 [-timeout=S] [-findings=DIR] [-replay] SEEDS...\ntargets:");
    for (const TargetDef& target : Targets())
        std::fprintf(stderr, " %s", target.name);
    std::fprintf(stderr, "\n");
}

} // namespace
} // namespace kelo::fuzz

int main(int argc, char** argv) {
    using namespace kelo::fuzz;
    // "-list NAME...": the targets must be exactly the names given (the
    // build's smoke tests), so that no target goes without one.
    if (argc >= 2 && std::strcmp(argv[1], "-list") == 0) {
        std::vector<std::string> given(argv + 2, argv + argc);
        std::vector<std::string> registered;
        for (const TargetDef& target : Targets())
            registered.emplace_back(target.name);
        std::sort(given.begin(), given.end());
        std::sort(registered.begin(), registered.end());
        for (const std::string& name : registered)
            std::printf("%s\n", name.c_str());
        if (given != registered) {
            std::fprintf(stderr, "kelo fuzz: the targets built and the targets listed differ\n");
            return 1;
        }
        return 0;
    }
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    const TargetDef* target = FindTarget(options.target);
    if (target == nullptr) {
        std::fprintf(stderr, "kelo fuzz: no target %s\n", options.target.c_str());
        Usage();
        return 2;
    }

    gBufferSize = options.maxLen + 1;
    const std::size_t sharedBytes = sizeof(Shared) + 2 * gBufferSize;
    void* memory = mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        std::perror("kelo fuzz: shared memory");
        return 2;
    }
    gShared = new (memory) Shared{};
    gInput = static_cast<char*>(memory) + sizeof(Shared);
    gSlowest = gInput + gBufferSize;

    // Paths are read before the environment makes its own folder current.
    options.findings = std::filesystem::absolute(options.findings).string();
    ChildArgs args{&options, target, ReadSeeds(options), 0};
    SetUpEnvironment(); // in the parent: it removes the working folder at its exit
    const long long started = NowNs();
    args.deadlineNs = started + static_cast<long long>(options.seconds * 1e9);
    int crashes = 0;
    int timeouts = 0;
    const int MAX_CHILDREN = 20;

    for (int child = 0; child < MAX_CHILDREN; ++child) {
        gShared->runStartNs = 0;
        gShared->seedsDone = false;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("kelo fuzz: fork");
            return 2;
        }
        if (pid == 0)
            RunChild(args);

        int status = 0;
        bool timedOut = false;
        for (;;) {
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid)
                break;
            const long long startNs = gShared->runStartNs;
            if (startNs != 0 && static_cast<double>(NowNs() - startNs) / 1e9 > options.timeoutSeconds) {
                timedOut = true;
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(20000);
        }
        if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            break; // the time is up, or every run was made
        const std::string_view input(gInput, gShared->inputSize);
        const std::string path = SaveFinding(options, timedOut ? "timeout" : "crash", input);
        (timedOut ? timeouts : crashes)++;
        std::fprintf(stderr, "kelo fuzz: %s: %s (%s), input of %zu bytes saved as %s\n", target->name,
                     timedOut ? "an input ran past the time-out" : "the child died",
                     timedOut ? "killed"
                     : WIFSIGNALED(status) ? strsignal(WTERMSIG(status))
                                           : ("exit status " + std::to_string(WEXITSTATUS(status))).c_str(),
                     input.size(), path.c_str());
        if (options.replay || NowNs() >= args.deadlineNs)
            break;
        if (!gShared->seedsDone) {
            // A seed itself fails: going on would only meet it again.
            std::fprintf(stderr, "kelo fuzz: %s: a seed fails; fix it before fuzzing on\n", target->name);
            break;
        }
    }

    const double elapsed = static_cast<double>(NowNs() - started) / 1e9;
    const long long execs = gShared->execs;
    const int findings = crashes + timeouts + gShared->slowFindings;
    std::string slowestPath = "-";
    if (gShared->slowestSize > 0 || gShared->slowestNs > 0) {
        std::filesystem::create_directories(options.findings);
        slowestPath = options.findings + "/slowest-input";
        std::ofstream(slowestPath, std::ios::binary)
            .write(gSlowest, static_cast<std::streamsize>(gShared->slowestSize.load()));
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("KELO-FUZZ target=%s seconds=%.1f execs=%lld execs_per_s=%.0f findings=%d crashes=%d timeouts=%d "
                "slow=%d slowest_ms=%.1f slowest_bytes=%zu corpus=%d coverage=%d max_rss_mb=%ld slowest=%s\n",
                target->name, elapsed, execs, elapsed > 0 ? static_cast<double>(execs) / elapsed : 0.0, findings,
                crashes, timeouts, gShared->slowFindings.load(), static_cast<double>(gShared->slowestNs) / 1e6,
                gShared->slowestSize.load(), gShared->corpus.load(), gShared->coverage.load(), usage.ru_maxrss / 1024,
                slowestPath.c_str());
    return findings == 0 ? 0 : 1;
}
