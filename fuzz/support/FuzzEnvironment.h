#pragma once
// What every target runs in: a working folder of its own (the current folder
// while the process runs, removed at exit) with the cache folder inside, an
// in-memory profile, a message box that shows nothing, a fixed clock, and a
// fetch that serves the input instead of the network.

#include "base/MessagePump.h"
#include "item/BidPlaceDialog.h"
#include "item/ButtonBar.h"
#include "listing/ListingPorts.h"
#include "listing/MemoryResultList.h"
#include "listing/QuietPorts.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelo::fuzz {

// Idempotent; every target's run calls it first.
void SetUpEnvironment();
// Undoes it (for the benchmarks, which run other things in the same process).
void TearDownEnvironment();
const std::string& WorkFolder();

// An input of a target that reads several pages is cut into them here; each
// fetch takes the next page, and a fetch after the last one fails.
inline constexpr std::string_view PAGE_SEPARATOR = "\n<!--kelo-fuzz-next-page-->\n";
void ServeInput(std::string_view input);
void ServePages(std::vector<std::string> pages);
int FetchesMade();
// Hands FetchPage back to the network.
void StopServing();

// Shift_JIS text as the primary site writes it (EUC-JP): for its markers.
std::string ToEuc(std::string_view sjis);
void WriteBytes(const std::string& path, std::string_view bytes);

// The ports of a listing, recording nothing but the rows.
class Ports {
public:
    Ports();
    ~Ports();
    ListingPorts ports() { return {list, progress, pump}; }
    MemoryResultList list;

private:
    QuietProgress progress;
    NoMessages pump;
};

// Accepts every step of the bid exchange, taking the offered amount.
class AcceptingBidPlace : public BidPlaceDialog {
public:
    bool ShowBidPlace(BidPlaceMode, std::string_view message, std::string& amount) override {
        shownBytes += message.size() + amount.size();
        return ++shown < 16;
    }
    int shown = 0;
    std::size_t shownBytes = 0;
};

} // namespace kelo::fuzz
