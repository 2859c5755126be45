#pragma once
// Replaces a file whole or not at all: the content goes to a temporary file
// beside it, which is flushed to disk and then renamed over the old one, so a
// crash or a full disk in the middle leaves the old file as it was.

#include <string>
#include <string_view>

namespace kelo {

// How far a replacement must have gone when WriteFileAtomically returns.
enum class Durability {
    // On the disk: a power cut afterwards keeps the new content.
    Disk,
    // Renamed in place only: a killed process leaves the old file or the new
    // one, never a mix, but a power cut may take the change back. For a write
    // that must not wait on the disk, followed soon by a Disk one.
    Process,
};

bool WriteFileAtomically(const std::string& path, std::string_view content,
                         Durability durability = Durability::Disk);

// Reads a file written that way whole. exists tells whether it is there: a
// missing file reads as empty and is no failure. False after a read error,
// or for a file of maxBytes or more, which was not written by us.
bool ReadWholeFile(const std::string& path, std::string& content, bool& exists, long maxBytes);

} // namespace kelo
