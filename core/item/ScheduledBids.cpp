#include "item/ScheduledBids.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "item/BidEntryCheck.h"
#include "item/BidExchange.h"
#include "item/BidPlaceDialog.h"
#include "net/AtomicFile.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"

#include <cerrno>
#include <optional>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelo {
namespace {

constexpr std::string_view FILE_HEADING =
    "# Kelo scheduled bids: state, maximum, quantity, lead seconds, end (ms, site clock), URL, title, "
    "outcome; tab-separated";

// The file is small; one far larger was not written by us.
constexpr long MAX_FILE_BYTES = 4L << 20;

struct StateName {
    ScheduledBidState state;
    const char* name;
};
constexpr StateName STATE_NAMES[] = {
    {ScheduledBidState::Pending, "pending"}, {ScheduledBidState::InFlight, "in-flight"},
    {ScheduledBidState::Leads, "leads"},     {ScheduledBidState::Outbid, "outbid"},
    {ScheduledBidState::Failed, "failed"},   {ScheduledBidState::Missed, "missed"},
};

// Another Kelo may change the file between our read and our write: the lock
// makes each read-change-write one step. A lock that cannot be had (a file
// system without locks) does not stop the change.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FileLock() {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// A title or message goes into one field of one line.
std::string OneField(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return field;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

bool ParseWhole(std::string_view text, long long& value) {
    if (text.empty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ParseLine(std::string_view line, ScheduledBid& bid) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 8)
        return false;
    bool named = false;
    for (const StateName& entry : STATE_NAMES)
        if (fields[0] == entry.name) {
            bid.state = entry.state;
            named = true;
        }
    long long amount = 0, quantity = 0, lead = 0, end = 0;
    if (!named || !ParseWhole(fields[1], amount) || !ParseWhole(fields[2], quantity) ||
        !ParseWhole(fields[3], lead) || !ParseWhole(fields[4], end) || fields[5].empty() || amount < 1 ||
        amount > 2147483647 || quantity < 1 || quantity > 2147483647 || lead > 3600)
        return false;
    bid.maxAmount = static_cast<int>(amount);
    bid.quantity = static_cast<int>(quantity);
    bid.leadSeconds = static_cast<int>(lead);
    bid.endMs = end;
    bid.url = fields[5];
    bid.title = fields[6];
    bid.outcome = fields[7];
    return true;
}

std::string FormatLine(const ScheduledBid& bid) {
    return std::string(ScheduledBidStateName(bid.state)) + '\t' + std::to_string(bid.maxAmount) + '\t' +
           std::to_string(bid.quantity) + '\t' + std::to_string(bid.leadSeconds) + '\t' +
           std::to_string(bid.endMs) + '\t' + OneField(bid.url) + '\t' + OneField(bid.title) + '\t' +
           OneField(bid.outcome) + '\n';
}

bool ReadWholeFile(const std::string& path, std::string& content, bool& exists) {
    content.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    exists = file != nullptr || errno != ENOENT;
    if (!file)
        return !exists;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && content.size() < MAX_FILE_BYTES)
        content.append(buffer, got);
    const bool ok = !std::ferror(file) && content.size() < MAX_FILE_BYTES;
    std::fclose(file);
    return ok;
}

// Answers the exchange as the user would for a scheduled bid: confirms, and
// bids again with the amount the site needs while it is within the maximum.
class AutomaticBidDialog : public BidPlaceDialog {
public:
    explicit AutomaticBidDialog(int maxAmount) : maxAmount_(maxAmount) {}

    bool ShowBidPlace(BidPlaceMode mode, std::string_view message, std::string& amount) override {
        constexpr std::string_view HIGHEST = "あなたの入札額が現在の最高値です。";
        if (mode == BidPlaceMode::Confirm) {
            if (message.substr(0, HIGHEST.size()) == HIGHEST)
                leads_ = true;
            return true;
        }
        int needed = 0;
        if (ParseBidNumber(amount, needed) && needed <= maxAmount_)
            return true;
        overMaximum_ = true;
        needed_ = amount;
        return false;
    }

    bool Leads() const { return leads_; }
    bool OverMaximum() const { return overMaximum_; }
    const std::string& Needed() const { return needed_; }

private:
    int maxAmount_;
    bool leads_ = false;
    bool overMaximum_ = false;
    std::string needed_;
};

// Keeps the exchange's failure messages for the outcome and still shows them.
class RecordingMessages : public MessageBoxPort {
public:
    RecordingMessages() : shown_(CurrentMessageBoxPort()) { SetMessageBoxPort(*this); }
    ~RecordingMessages() override { SetMessageBoxPort(shown_); }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    MessageAnswer ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) override {
        if (!text_.empty())
            text_ += ' ';
        text_ += text;
        // Nobody is there to choose: a retry must not start a second exchange.
        shown_.ShowMessage(text, icon, buttons == MessageButtons::AbortRetryIgnore ? MessageButtons::Ok : buttons);
        return buttons == MessageButtons::AbortRetryIgnore ? MessageAnswer::Abort : MessageAnswer::Ok;
    }
    const std::string& Text() const { return text_; }

private:
    MessageBoxPort& shown_;
    std::string text_;
};

// How far off the next bid must be for FireDue to wait on the disk.
constexpr long long SYNC_CLEARANCE_MS = 1000;

// An in-flight bid names the process sending it.
constexpr std::string_view SENDER_MARK = "sent by process ";

bool SenderIsRunning(const ScheduledBid& bid) {
    if (bid.outcome.rfind(SENDER_MARK, 0) != 0)
        return false;
    long long pid = 0;
    if (!ParseWhole(std::string_view(bid.outcome).substr(SENDER_MARK.size()), pid) || pid <= 0 ||
        pid > 0x7FFFFFFF || pid == getpid())
        return false;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

const char* ScheduledBidStateName(ScheduledBidState state) {
    for (const StateName& entry : STATE_NAMES)
        if (entry.state == state)
            return entry.name;
    return "failed";
}

std::string ScheduledBidsPath() { return UserDataFolder() + "/scheduled-bids.txt"; }

ScheduledBids::ScheduledBids(std::string path) : path_(std::move(path)) {}

bool ScheduledBids::Reload() {
    std::string content;
    bool exists = false;
    if (!ReadWholeFile(path_, content, exists))
        return false;
    std::vector<ScheduledBid> bids;
    std::string_view rest(content);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ScheduledBid bid;
        if (line.empty() || line.front() == '#')
            continue;
        // A line that makes no bid stands as a failed one, so that the user
        // sees it and it is not silently dropped at the next write.
        if (!ParseLine(line, bid)) {
            bid = ScheduledBid{};
            bid.url = OneField(line);
            bid.state = ScheduledBidState::Failed;
            bid.outcome = "unreadable line in the scheduled bids file";
        }
        bids.push_back(std::move(bid));
    }
    bids_ = std::move(bids);
    return true;
}

bool ScheduledBids::Write(Durability durability) const {
    std::string content(FILE_HEADING);
    content += '\n';
    for (const ScheduledBid& bid : bids_)
        content += FormatLine(bid);
    return WriteFileAtomically(path_, content, durability);
}

ScheduledBid* ScheduledBids::FindMutable(std::string_view url) {
    for (ScheduledBid& bid : bids_)
        if (bid.url == url)
            return &bid;
    return nullptr;
}

const ScheduledBid* ScheduledBids::Find(std::string_view url) const {
    for (const ScheduledBid& bid : bids_)
        if (bid.url == url)
            return &bid;
    return nullptr;
}

bool ScheduledBids::Load(long long siteNowMs, std::vector<ScheduledBid>* reported) {
    FileLock lock(path_);
    if (!Reload())
        return false;
    bool changed = false;
    for (ScheduledBid& bid : bids_) {
        if (bid.state == ScheduledBidState::InFlight) {
            // Another Kelo firing it right now is not an interruption.
            if (SenderIsRunning(bid))
                continue;
            bid.state = ScheduledBidState::Failed;
            bid.outcome = "interrupted while the bid was being sent; see the item's bid history";
            changed = true;
        } else if (bid.state == ScheduledBidState::Pending && siteNowMs > bid.FireAtMs() + SCHEDULED_BID_GRACE_MS) {
            bid.state = ScheduledBidState::Missed;
            bid.outcome = "its moment passed while Kelo was not running";
            changed = true;
        } else {
            continue;
        }
        if (reported)
            reported->push_back(bid);
    }
    return !changed || Write();
}

bool ScheduledBids::Schedule(const ScheduledBid& bid, std::string& refusal) {
    if (bid.url.empty() || bid.url.find_first_of("\t\n\r") != std::string::npos) {
        refusal = "the item's URL cannot be scheduled";
        return false;
    }
    if (bid.maxAmount < 1 || bid.quantity < 1 || bid.leadSeconds < 0 || bid.leadSeconds > 3600) {
        refusal = "the maximum and quantity must be above 0 and the lead from 0 to 3600 seconds";
        return false;
    }
    FileLock lock(path_);
    if (!Reload()) {
        refusal = "the scheduled bids file cannot be read";
        return false;
    }
    ScheduledBid* held = FindMutable(bid.url);
    if (held && (held->state == ScheduledBidState::InFlight)) {
        refusal = "the bid for this item is being sent";
        return false;
    }
    ScheduledBid added = bid;
    added.state = ScheduledBidState::Pending;
    added.outcome.clear();
    // A finished bid for the item gives way to the new one.
    if (held)
        *held = added;
    else
        bids_.push_back(added);
    if (!Write()) {
        refusal = "the scheduled bids file cannot be written";
        Reload();
        return false;
    }
    return true;
}

bool ScheduledBids::Remove(std::string_view url, std::string& refusal) {
    FileLock lock(path_);
    if (!Reload()) {
        refusal = "the scheduled bids file cannot be read";
        return false;
    }
    for (auto bid = bids_.begin(); bid != bids_.end(); ++bid) {
        if (bid->url != url)
            continue;
        if (bid->state == ScheduledBidState::InFlight) {
            refusal = "the bid for this item is being sent";
            return false;
        }
        bids_.erase(bid);
        if (!Write()) {
            refusal = "the scheduled bids file cannot be written";
            Reload();
            return false;
        }
        return true;
    }
    refusal = "no scheduled bid for this item";
    return false;
}

bool ScheduledBids::Move(std::string_view url, long long endMs) {
    FileLock lock(path_);
    if (!Reload())
        return false;
    ScheduledBid* held = FindMutable(url);
    if (!held || held->state != ScheduledBidState::Pending)
        return false;
    held->endMs = endMs;
    if (Write())
        return true;
    Reload();
    return false;
}

long long ScheduledBids::NextFireAtMs() const {
    long long next = -1;
    for (const ScheduledBid& bid : bids_)
        if (bid.state == ScheduledBidState::Pending && (next < 0 || bid.FireAtMs() < next))
            next = bid.FireAtMs();
    return next;
}

std::vector<ScheduledBid> ScheduledBids::FireDue(std::string_view password, std::string_view onlyUrl) {
    std::vector<ScheduledBid> fired;
    // The exchange pumps while it waits; a timer firing again meanwhile finds
    // the bids in flight, but must not start a second round under this one.
    static bool firing = false;
    if (firing)
        return fired;
    firing = true;
    std::vector<std::string> due;
    {
        FileLock lock(path_);
        if (!Reload()) {
            firing = false;
            return fired;
        }
        const long long now = SiteNowMs();
        for (const ScheduledBid& bid : bids_)
            if (bid.state == ScheduledBidState::Pending && now >= bid.FireAtMs() &&
                (onlyUrl.empty() || bid.url == onlyUrl))
                due.push_back(bid.url);
    }
    for (const std::string& url : due)
        fired.push_back(Fire(url, password));
    firing = false;
    // The outcomes were written without waiting on the disk, so that a bid
    // due a moment later leaves on time; they go to the disk once no other
    // bid is that close.
    const long long next = NextFireAtMs();
    if (!fired.empty() && (next < 0 || next - SiteNowMs() > SYNC_CLEARANCE_MS)) {
        FileLock lock(path_);
        if (Reload())
            Write();
    }
    return fired;
}

ScheduledBid ScheduledBids::Fire(const std::string& url, std::string_view password) {
    ScheduledBid bid;
    {
        FileLock lock(path_);
        ScheduledBid* held = Reload() ? FindMutable(url) : nullptr;
        // Another process may have fired or cancelled it meanwhile.
        if (!held || held->state != ScheduledBidState::Pending)
            return held ? *held : bid;
        const long long now = SiteNowMs();
        if (now > held->FireAtMs() + SCHEDULED_BID_GRACE_MS || now >= held->endMs) {
            held->state = ScheduledBidState::Missed;
            held->outcome = "its moment passed before the bid could be sent";
            Write();
            return *held;
        }
        if (password.empty()) {
            // The site would only refuse it, and the moment would be spent.
            held->state = ScheduledBidState::Failed;
            held->outcome = "not sent: no password was given";
            Write();
            return *held;
        }
        held->state = ScheduledBidState::InFlight;
        held->outcome = std::string(SENDER_MARK) + std::to_string(getpid());
        // The mark must be in place before the first request, but waiting for
        // the disk here made bids leave up to a second late on a busy
        // machine. A kill keeps the renamed file; a power cut during the
        // exchange may take the mark back, and the bid, its moment then long
        // past, is reported as missed rather than sent again. The outcome's
        // write below goes to the disk.
        if (!Write(Durability::Process)) {
            // Unmarked, a kill during the exchange could send it twice.
            held->state = ScheduledBidState::Failed;
            held->outcome = "not sent: the scheduled bids file cannot be written";
            return *held;
        }
        bid = *held;
    }

    AutomaticBidDialog dialog(bid.maxAmount);
    int placed = 0;
    std::string messages;
    {
        RecordingMessages recording;
        // The bid goes on time whatever the user is doing: it holds the
        // network when that is free, so that the user's commands wait for
        // it, and runs inside a listing's fetch when one is on its way.
        std::optional<NetworkOperation> operation;
        if (!NetworkOperation::Busy())
            operation.emplace();
        NestedFetchScope nested;
        // Nothing may reach the site once the auction has ended, however
        // slow the site is at the moment.
        const long long endMs = bid.endMs;
        FetchCancelScope untilEnd([endMs] { return SiteNowMs() >= endMs; });
        placed = PlaceScheduledBid(bid.url, bid.maxAmount, bid.quantity, password, dialog);
        messages = recording.Text();
    }
    if (placed == 1 && dialog.Leads()) {
        bid.state = ScheduledBidState::Leads;
        bid.outcome = "the highest bidder at " + std::to_string(bid.maxAmount) + " at most";
    } else if (placed == 1 && dialog.OverMaximum()) {
        bid.state = ScheduledBidState::Outbid;
        bid.outcome = "outbid: the site needs " + dialog.Needed() + ", above the maximum " +
                      std::to_string(bid.maxAmount);
    } else {
        bid.state = ScheduledBidState::Failed;
        if (FetchWasCancelled() && SiteNowMs() >= bid.endMs)
            bid.outcome = "the site did not answer before the auction ended";
        else if (!messages.empty())
            bid.outcome = messages;
        else if (FetchWasCancelled())
            bid.outcome = "stopped by the user";
        else
            bid.outcome = "the exchange ended without the site's answer";
    }

    FileLock lock(path_);
    Reload();
    if (ScheduledBid* held = FindMutable(url))
        *held = bid;
    else
        bids_.push_back(bid);
    Write(Durability::Process);
    return bid;
}

} // namespace kelo
