/*
 * WriteFileAtomically writes into a mkstemp file beside the target, syncs it for Disk durability,
 * closes it and renames it over the path; any failed step unlinks the temporary file.
 * ReadWholeFile reads a file up to a byte cap.
 */
#include "net/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kelo {
namespace {

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        // A short write loops on the rest, while zero or an error counts as failure.
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, Durability durability) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, content) && (durability == Durability::Process || fsync(fd) == 0);
    // Close runs even after a failed write, so the descriptor never leaks.
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists, long maxBytes) {
    const auto limit = static_cast<std::size_t>(maxBytes);
    content.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Only ENOENT counts as missing; for example, a permission error reports exists and returns
    // false.
    exists = file != nullptr || errno != ENOENT;
    if (!file)
        return !exists;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && content.size() < limit)
        content.append(buffer, got);
    // Reaching the limit fails the read; with a cap of 100, a 100-byte file fails.
    const bool ok = !std::ferror(file) && content.size() < limit;
    std::fclose(file);
    return ok;
}

} // namespace kelo
