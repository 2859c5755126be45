/*
 * Runs programs for tests as child processes. Spawn forks and execs with an edited environment, a
 * working folder and the three standard streams on given descriptors, and Reap waits until a
 * deadline and kills the child after it. RunProgram and RunSignalled put the streams on files in a
 * scratch folder and read them back once the child has ended. RunDialogue talks to the child over
 * pipes and answers each prompt. SitesimProcess starts sitesim on a free port learned from its
 * output, then sends it requests and faults; PrivateSystemBus starts dbus-daemon and then
 * fake-logind on it, and stops them in reverse order.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kelo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Copies the current environment and applies each change in turn. "NAME=value" replaces any NAME
// entry, and a bare "NAME" only removes it, so {"LANG=C", "HOME"} sets LANG and drops HOME.
// Matching on "NAME=" keeps LANG from removing LANGUAGE.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        env.emplace_back(*entry);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    return env;
}

// The pointers point into the strings' own buffers and end with the null that execve needs, so the
// strings vector must stay alive and unchanged until exec.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// fork and exec with the three standard streams on the given descriptors,
// which the caller opened close-on-exec; -1 on failure.
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
          const std::vector<std::string>& envChanges, int in, int out, int err) {
    // Both pointer arrays are built before fork, so the child only calls dup2, chdir, execve and
    // _exit.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(envChanges);
    std::vector<char*> argvp = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // dup2 leaves the new descriptors 0 to 2 without close-on-exec, so they survive execve while
    // the originals close. Any failure ends the child with status 127.
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(folder.c_str()) != 0)
        _exit(127);
    execve(program.c_str(), argvp.data(), envp.data());
    _exit(127);
}

int SpawnOnFiles(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                 const std::vector<std::string>& env, const std::string& inPath, const std::string& outPath,
                 const std::string& errPath) {
    // The output and error files are truncated on each run and are readable only by their owner.
    const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int pid = in < 0 || out < 0 || err < 0 ? -1 : Spawn(program, args, folder, env, in, out, err);
    // After fork the child holds its own copies, so the parent closes all three whether or not
    // spawning worked.
    for (int fd : {in, out, err})
        if (fd >= 0)
            close(fd);
    return pid;
}

// Waits for the child at most timeout; kills it after that. Exit status or -1.
int Reap(int pid, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    // Checks every 10 ms. Past the deadline the child is killed and reaped, so no zombie is left.
    // A death by signal also gives -1, so a caller cannot tell it from a timeout.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                     const std::string& folder, const std::vector<std::string>& env,
                     const std::string& scratchFolder, int timeoutSeconds) {
    const std::string inPath = scratchFolder + "/stdin.txt";
    const std::string outPath = scratchFolder + "/stdout.txt";
    const std::string errPath = scratchFolder + "/stderr.txt";
    // The input goes through a file, so the child can read all of it and then sees end of file.
    WriteFileBytes(inPath, input);
    RunResult result;
    const int pid = SpawnOnFiles(program, args, folder, env, inPath, outPath, errPath);
    if (pid < 0)
        return result;
    result.status = Reap(pid, std::chrono::seconds(timeoutSeconds));
    // The files are read only after the child is reaped, so they hold everything it wrote.
    result.out = ReadFileBytes(outPath);
    result.err = ReadFileBytes(errPath);
    return result;
}

RunResult RunSignalled(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                       const std::vector<std::string>& env, const std::string& scratchFolder,
                       const std::function<bool()>& ready, int signal, long* signalToExitMs, int timeoutSeconds) {
    const std::string inPath = scratchFolder + "/stdin.txt";
    const std::string outPath = scratchFolder + "/stdout.txt";
    const std::string errPath = scratchFolder + "/stderr.txt";
    WriteFileBytes(inPath, "");
    RunResult result;
    if (signalToExitMs)
        *signalToExitMs = -1;
    const int pid = SpawnOnFiles(program, args, folder, env, inPath, outPath, errPath);
    if (pid < 0)
        return result;
    // The loop ends when the child exits on its own or the deadline passes. As soon as ready()
    // returns true, the signal is sent instead; ready is asked every 10 ms.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    bool ended = false;
    while (Clock::now() < deadline && !(ended = waitpid(pid, &status, WNOHANG) == pid)) {
        if (ready()) {
            const auto signalled = Clock::now();
            kill(pid, signal);
            // Reap gets only the time left before the overall deadline, never less than zero. The
            // time from signal to reaped exit is reported in milliseconds.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            result.status = Reap(pid, std::max(left, std::chrono::milliseconds(0)));
            if (signalToExitMs)
                *signalToExitMs = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count());
            result.out = ReadFileBytes(outPath);
            result.err = ReadFileBytes(errPath);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // If ready never came, a child still running at the deadline is killed and its status left
    // unset. One that ended by itself reports its exit code, and signalToExitMs stays at -1.
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.out = ReadFileBytes(outPath);
    result.err = ReadFileBytes(errPath);
    return result;
}

RunResult RunDialogue(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::vector<std::string>& env, const std::string& scratchFolder,
                      const std::string& promptEnd, const Answerer& answer, int timeoutSeconds) {
    RunResult result;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    const std::string errPath = scratchFolder + "/stderr.txt";
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0 || pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return result;
    const int pid = Spawn(program, args, folder, env, input[0], output[1], err);
    // The parent keeps only the write end of the child's input and the read end of its output.
    // Closing the child's ends lets a read return end of file once the child exits.
    close(input[0]);
    close(output[1]);
    close(err);
    if (pid < 0) {
        close(input[1]);
        close(output[0]);
        return result;
    }
    // A child that stops reading must not kill this process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    std::size_t answeredAt = 0;
    while (Clock::now() < deadline) {
        pollfd ready{output[0], POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.out.append(buffer, static_cast<std::size_t>(got));
        // The prompt is looked for at the end of all output so far, so a prompt split across two
        // reads still matches.
        const bool prompted = result.out.size() >= promptEnd.size() &&
                              result.out.compare(result.out.size() - promptEnd.size(), promptEnd.size(), promptEnd) == 0;
        if (!prompted || answeredAt == result.out.size() || input[1] < 0)
            continue;
        answeredAt = result.out.size();
        // The answerer sees the whole output. Returning no line closes the child's input, so the
        // child reads end of file and no later prompt is answered. A failed write, such as EPIPE
        // from a child that closed its input, ends the dialogue.
        const std::optional<std::string> line = answer(result.out);
        if (!line) {
            close(input[1]);
            input[1] = -1;
        } else if (write(input[1], (*line + "\n").data(), line->size() + 1) < 0) {
            break;
        }
    }
    if (input[1] >= 0)
        close(input[1]);
    close(output[0]);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The child gets at least a second to exit, even when the dialogue used up the deadline.
    result.status = Reap(pid, std::max(left, std::chrono::milliseconds(1000)));
    result.err = ReadFileBytes(errPath);
    return result;
}

SitesimProcess::SitesimProcess(const std::vector<std::string>& options) {
    std::filesystem::create_directories(ListsFolder());
    // Port 0 makes the system pick a free port; the caller's options come after these defaults.
    std::vector<std::string> args{"--port", "0", "--write-lists", ListsFolder()};
    args.insert(args.end(), options.begin(), options.end());
    const std::string outPath = folder_ / "sitesim.out";
    WriteFileBytes(folder_ / "stdin", "");
    pid_ = SpawnOnFiles(KELO_SITESIM_PATH, args, folder_.path(), {}, folder_ / "stdin", outPath, folder_ / "sitesim.err");
    if (pid_ < 0) {
        ADD_FAILURE() << "sitesim could not be started";
        return;
    }
    const std::string marker = "sitesim: listening on 127.0.0.1:";
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // Polls the output file every 20 ms until the marker's line ends in a newline, so the port's
    // digits are complete when they are read.
    while (Clock::now() < deadline) {
        const std::string out = ReadFileBytes(outPath);
        if (const std::size_t at = out.find(marker); at != std::string::npos) {
            const std::size_t lineEnd = out.find('\n', at);
            if (lineEnd != std::string::npos) {
                port_ = std::atoi(out.c_str() + at + marker.size());
                return;
            }
        }
        int status = 0;
        // A child that has already ended is reaped here and pid_ is set to -1, so the destructor
        // leaves it alone. A child still running after 20 seconds keeps its pid and is stopped by
        // the destructor.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "sitesim reported no port:\n"
                  << ReadFileBytes(outPath) << ReadFileBytes(folder_ / "sitesim.err");
}

SitesimProcess::~SitesimProcess() {
    if (pid_ < 0)
        return;
    kill(pid_, SIGTERM);
    // Reap kills the process after 10 seconds. Its -1, whether from a timeout or from a death by
    // signal, is reported as a failure.
    if (Reap(pid_, std::chrono::seconds(10)) < 0)
        ADD_FAILURE() << "sitesim did not stop on SIGTERM";
}

std::string SitesimProcess::Get(std::string_view host, std::string_view path, int* status) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    // Every request goes to the same local port, so the Host header chooses which simulated site
    // answers.
    const httplib::Headers headers{{"Host", std::string(host)}};
    auto answer = client.Get(std::string(path).c_str(), headers);
    if (status)
        *status = answer ? answer->status : 0;
    // Only a 200 response gives its body; status is 0 when no response came.
    return answer && answer->status == 200 ? answer->body : std::string();
}

bool SitesimProcess::Fault(std::string_view kind, std::string_view match, int count) const {
    std::string encoded;
    // Percent-encodes everything but letters, digits and . / - _, so "a b" is sent as "a%20b".
    // escape holds the three characters plus the terminator.
    for (unsigned char c : match) {
        if (std::isalnum(c) || c == '.' || c == '/' || c == '-' || c == '_') {
            encoded += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    int status = 0;
    Get("control.sitesim.test",
        "/fault?kind=" + std::string(kind) + "&match=" + encoded + "&count=" + std::to_string(count), &status);
    return status == 200;
}

namespace {

// Waits at most 20 seconds for a line holding marker in the file at path;
// the whole line, or "" when none came or the child ended first (pid is
// then -1: it was reaped).
std::string AwaitLine(const std::string& path, std::string_view marker, int& pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        const std::string text = ReadFileBytes(path);
        if (const std::size_t at = text.find(marker); at != std::string::npos) {
            const std::size_t start = text.rfind('\n', at) + 1; // npos + 1: the first line
            // Only a line that ends in a newline is returned, so a half-written line is waited
            // for.
            if (const std::size_t end = text.find('\n', at); end != std::string::npos)
                return text.substr(start, end - start);
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// SIGTERM, ending the child by its handler or by the signal itself; killed
// after 10 seconds.
void Stop(int& pid, const char* name) {
    if (pid < 0)
        return;
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    // Unlike Reap, any end counts here, including death by the signal itself; only running past 10
    // seconds is a failure. pid is -1 afterwards either way.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ADD_FAILURE() << name << " did not stop on SIGTERM";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

} // namespace

PrivateSystemBus::PrivateSystemBus() {
    // Anyone on the bus may own any name and call anyone: only the test's
    // own processes reach its socket.
    WriteFileBytes(folder_ / "bus.conf", R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:path=)" + (folder_ / "bus") + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)");
    WriteFileBytes(folder_ / "stdin", "");
    // --print-address=1 writes the bus address to descriptor 1, which is bus.out; AwaitLine then
    // picks up the line holding "unix:".
    busPid_ = SpawnOnFiles("/usr/bin/dbus-daemon", {"--config-file=" + (folder_ / "bus.conf"), "--nofork",
                                                    "--nopidfile", "--print-address=1"},
                           folder_.path(), {}, folder_ / "stdin", folder_ / "bus.out", folder_ / "bus.err");
    const std::string address = busPid_ < 0 ? std::string() : AwaitLine(folder_ / "bus.out", "unix:", busPid_);
    if (address.empty()) {
        ADD_FAILURE() << "dbus-daemon gave no address:\n" << ReadFileBytes(folder_ / "bus.err");
        return;
    }
    // fake-logind gets the bus address and a log file. Its "ready" line in that log means it is
    // up.
    logindPid_ = SpawnOnFiles(KELO_FAKE_LOGIND_PATH, {address, folder_ / "logind.log"}, folder_.path(), {},
                              folder_ / "stdin", folder_ / "logind.out", folder_ / "logind.err");
    if (logindPid_ < 0 || AwaitLine(folder_ / "logind.log", "ready", logindPid_).empty()) {
        ADD_FAILURE() << "fake-logind did not come up:\n" << ReadFileBytes(folder_ / "logind.err");
        return;
    }
    // address_ is set only after both processes came up, so it stays empty after any failure.
    address_ = address;
}

PrivateSystemBus::~PrivateSystemBus() {
    // Stopped in the reverse order of starting: fake-logind first, then the bus it was given.
    Stop(logindPid_, "fake-logind");
    Stop(busPid_, "dbus-daemon");
}

std::vector<std::string> PrivateSystemBus::LogindEvents() const {
    std::vector<std::string> events;
    std::istringstream lines(ReadFileBytes(folder_ / "logind.log"));
    // Returns each log line except the ready marker, in the order they were written.
    for (std::string line; std::getline(lines, line);)
        if (line != "ready")
            events.push_back(line);
    return events;
}

} // namespace kelo::test
