#pragma once
// Titles the user never wants to see in keyword and category listings,
// one per line of "black.lst" in the working folder. The list is read once
// per run; the options page and the "無視ﾘｽﾄに追加" commands change it through
// this object, which writes the file whole, so that the running listings and
// the next start see the same list.

#include <string>
#include <string_view>
#include <vector>

namespace kelo {

class Blacklist {
public:
    // Reads "black.lst" (or path) in pieces of at most 254 bytes; a missing
    // file leaves the list empty. Later saves go to the same path.
    void Load(const std::string& path = "black.lst");
    // True when the filter is on and some entry contains the title, matched
    // from a character start. An empty title is never black: a row whose
    // title could not be read stays.
    bool IsBlackTitle(std::string_view title) const;
    const std::vector<std::string>& Entries() const { return entries_; }

    // The entries as the user edits them: without their line breaks, empty
    // lines left out.
    std::vector<std::string> Titles() const;
    // Replaces the list and writes the file whole (a temporary file renamed
    // over the old one). False, with list and file unchanged, when the file
    // could not be written.
    bool SaveTitles(const std::vector<std::string>& titles);
    // Appends one title, unless it is empty or already listed, and saves.
    bool AddTitle(std::string_view title);

    // The filter's switch; on unless the user turned it off.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

private:
    std::string path_ = "black.lst";
    std::vector<std::string> entries_;
    bool enabled_ = true;
};

} // namespace kelo
