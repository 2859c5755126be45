#include "item/ScheduledBids.h"

#include "base/MessageBox.h"
#include "base/NetworkOperation.h"
#include "item/BidGroups.h"
#include "item/BidVolley.h"
#include "net/AtomicFile.h"
#include "net/FetchWait.h"
#include "net/JString.h"
#include "net/PageFetch.h"
#include "net/SiteClock.h"
#include "net/SiteRequests.h"
#include "net/TabFields.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelo {
namespace {

constexpr std::string_view FILE_HEADING =
    "# Kelo scheduled bids: state, maximum, quantity, lead seconds, end (ms, site clock), URL, title, "
    "outcome[, group]; tab-separated";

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
    {ScheduledBidState::Won, "won"},         {ScheduledBidState::Lost, "lost"},
    {ScheduledBidState::Skipped, "skipped"},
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

bool ParseLine(std::string_view line, ScheduledBid& bid) {
    // Bids of a group carry it as a ninth field; files written before
    // groups existed have eight.
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 8 && fields.size() != 9)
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
    bid.group = fields.size() == 9 ? fields[8] : std::string_view();
    return true;
}

std::string FormatLine(const ScheduledBid& bid) {
    return std::string(ScheduledBidStateName(bid.state)) + '\t' + std::to_string(bid.maxAmount) + '\t' +
           std::to_string(bid.quantity) + '\t' + std::to_string(bid.leadSeconds) + '\t' +
           std::to_string(bid.endMs) + '\t' + OneField(bid.url) + '\t' + OneField(bid.title) + '\t' +
           OneField(bid.outcome) + (bid.group.empty() ? std::string() : '\t' + OneField(bid.group)) + '\n';
}

// A preparation that failed is tried again after this long.
constexpr long long PREPARE_RETRY_MS = 2'000;
// The ended page of a bid that led is read this long after the end, and
// again a few times while the site has not closed its books.
constexpr long long OUTCOME_AFTER_END_MS = 1'500;
constexpr int OUTCOME_READINGS = 3;

// Firing and preparing pump while they wait; a timer that calls them again
// meanwhile must not start a second round under the first.
bool gFiring = false;
bool gPreparing = false;

// Bids due this soon after one whose moment came join its volley.
constexpr long long VOLLEY_AHEAD_MS = 2'000;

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

namespace {

// Outcomes are for the user's eyes, in the window's language; files written
// before that hold them in English and are still read.
constexpr std::string_view NOT_SENT_PREFIX = "未送信: ";
constexpr std::string_view ENGLISH_NOT_SENT_PREFIX = "not sent: ";
constexpr std::string_view WON_PREFIX = "落札価格 ";
constexpr std::string_view ENGLISH_WON_PREFIX = "won at ";
constexpr std::string_view YEN = "円";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

std::string NotSentOutcome(std::string_view why) { return std::string(NOT_SENT_PREFIX) + std::string(why); }

bool BidNeverLeft(const ScheduledBid& bid) {
    return StartsWith(bid.outcome, NOT_SENT_PREFIX) || StartsWith(bid.outcome, ENGLISH_NOT_SENT_PREFIX);
}

std::string WonOutcome(std::string_view price) { return std::string(WON_PREFIX) + std::string(price) + std::string(YEN); }

std::string WonPrice(const ScheduledBid& bid) {
    for (std::string_view prefix : {WON_PREFIX, ENGLISH_WON_PREFIX}) {
        if (!StartsWith(bid.outcome, prefix))
            continue;
        std::string_view price = std::string_view(bid.outcome).substr(prefix.size());
        if (price.ends_with(YEN))
            price.remove_suffix(YEN.size());
        return std::string(price);
    }
    return {};
}

ScheduledBids::ScheduledBids(std::string path) : path_(std::move(path)) {}
ScheduledBids::~ScheduledBids() = default;
ScheduledBids::ScheduledBids(ScheduledBids&&) noexcept = default;
ScheduledBids& ScheduledBids::operator=(ScheduledBids&&) noexcept = default;

bool ScheduledBids::Reload() {
    std::string content;
    bool exists = false;
    if (!ReadWholeFile(path_, content, exists, MAX_FILE_BYTES))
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
            bid.outcome = "予約入札ﾌｧｲﾙのこの行は読めません";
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
            bid.outcome = "入札の送信中に中断されました。入札履歴で確かめてください";
            changed = true;
        } else if (bid.state == ScheduledBidState::Pending && siteNowMs > bid.FireAtMs() + SCHEDULED_BID_GRACE_MS) {
            bid.state = ScheduledBidState::Missed;
            bid.outcome = "Keloが動いていない間に入札の時刻が過ぎました";
            changed = true;
        } else {
            continue;
        }
        if (reported)
            reported->push_back(bid);
    }
    return !changed || Write();
}

bool ScheduledBids::Refresh(std::vector<ScheduledBid>* changed) {
    if (gFiring || gPreparing)
        return false;
    const std::vector<ScheduledBid> before = bids_;
    {
        FileLock lock(path_);
        if (!Reload())
            return false;
    }
    if (bids_ == before)
        return false;
    if (changed)
        for (const ScheduledBid& bid : bids_) {
            const auto was = std::find_if(before.begin(), before.end(),
                                          [&bid](const ScheduledBid& held) { return held.url == bid.url; });
            if (was == before.end() || was->state != bid.state)
                changed->push_back(bid);
        }
    return true;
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

bool ScheduledBids::IsPrepared(std::string_view url) const { return prepared_.count(std::string(url)) != 0; }

void ScheduledBids::ForgetPreparations() {
    prepared_.clear();
    prepareTriedAt_.clear();
    recheckAt_.clear();
}

std::vector<PrepareNotice> ScheduledBids::Prepare(std::string_view password, std::string_view onlyUrl) {
    std::vector<PrepareNotice> notices;
    // Never under bids being sent (its requests would hold theirs up), nor
    // under itself.
    if (gFiring || gPreparing)
        return notices;
    struct Preparing {
        Preparing() { gPreparing = true; }
        ~Preparing() { gPreparing = false; }
    } preparing;
    {
        FileLock lock(path_);
        if (!Reload())
            return notices;
    }
    const long long now = SiteNowMs();
    // A preparation made for another end, maximum or password is no longer this bid's.
    for (auto entry = prepared_.begin(); entry != prepared_.end();) {
        const ScheduledBid* held = FindMutable(entry->first);
        const ArmedBid& armed = *entry->second;
        const bool current = held && held->state == ScheduledBidState::Pending && held->endMs == armed.bid.endMs &&
                             held->maxAmount == armed.bid.maxAmount && held->quantity == armed.bid.quantity &&
                             armed.password == password;
        entry = current ? std::next(entry) : prepared_.erase(entry);
    }
    if (password.empty())
        return notices;
    RecheckPreparedBids(notices);
    std::vector<std::unique_ptr<ArmedBid>> arming;
    for (const ScheduledBid& bid : bids_) {
        const long long ahead = bid.FireAtMs() - now;
        const auto tried = prepareTriedAt_.find(bid.url);
        if (bid.state != ScheduledBidState::Pending || (!onlyUrl.empty() && bid.url != onlyUrl) ||
            ahead > PREPARE_AHEAD_MS || ahead <= PREPARE_CUTOFF_MS || prepared_.count(bid.url) != 0 ||
            (tried != prepareTriedAt_.end() && now - tried->second < PREPARE_RETRY_MS))
            continue;
        prepareTriedAt_[bid.url] = now;
        arming.push_back(std::make_unique<ArmedBid>(bid, password));
    }
    if (arming.empty())
        return notices;

    std::vector<ArmedBid*> all;
    for (const auto& armed : arming)
        all.push_back(armed.get());
    {
        // As a bid at its moment: beside whatever the user does.
        std::optional<NetworkOperation> operation;
        if (!NetworkOperation::Busy())
            operation.emplace();
        NestedFetchScope nested;
        RunTogether(all, SteppedBidExchange::Stage::Confirmation, false);
        std::vector<ArmedBid*> confirming;
        for (ArmedBid* armed : all) {
            if (armed->Ended())
                continue;
            const ItemPageState& page = armed->exchange.ItemPage();
            if (page.member.empty()) {
                notices.push_back({PrepareNotice::Kind::NoMember, armed->bid, "the item page shows no signed-in member"});
                continue;
            }
            const long long end = armed->siteEndMs >= 0 ? armed->siteEndMs : page.endMs;
            if (end >= 0 && end != armed->bid.endMs && Move(armed->bid.url, end)) {
                armed->bid.endMs = end;
                notices.push_back({PrepareNotice::Kind::EndMoved, armed->bid, "the site moved the end"});
                // Prepared again once the new moment is near.
                if (armed->bid.FireAtMs() - SiteNowMs() > PREPARE_AHEAD_MS) {
                    prepareTriedAt_.erase(armed->bid.url);
                    continue;
                }
            }
            confirming.push_back(armed);
        }
        RunTogether(confirming, SteppedBidExchange::Stage::Bid, false);
        for (ArmedBid* armed : confirming)
            if (armed->Ended())
                notices.push_back({PrepareNotice::Kind::Failed, armed->bid, armed->messages});
    }
    for (auto& armed : arming) {
        if (armed->Ended()) {
            if (armed->messages.empty())
                continue;
            bool told = false;
            for (const PrepareNotice& notice : notices)
                told = told || notice.bid.url == armed->bid.url;
            if (!told)
                notices.push_back({PrepareNotice::Kind::Failed, armed->bid, armed->messages});
            continue;
        }
        if (armed->exchange.CurrentStage() != SteppedBidExchange::Stage::Bid)
            continue;
        notices.push_back({PrepareNotice::Kind::Prepared, armed->bid, {}});
        const std::string url = armed->bid.url;
        prepareTriedAt_.erase(url);
        // The site may still move the end before the moment: its item page
        // is read once more halfway there.
        const long long left = armed->bid.FireAtMs() - SiteNowMs();
        if (left > 2 * PREPARE_CUTOFF_MS)
            recheckAt_[url] = SiteNowMs() + left / 2;
        prepared_[url] = std::move(armed);
    }
    return notices;
}

void ScheduledBids::RecheckPreparedBids(std::vector<PrepareNotice>& notices) {
    const long long now = SiteNowMs();
    for (auto entry = recheckAt_.begin(); entry != recheckAt_.end();) {
        const auto prepared = prepared_.find(entry->first);
        if (prepared == prepared_.end()) {
            entry = recheckAt_.erase(entry);
            continue;
        }
        if (now < entry->second) {
            ++entry;
            continue;
        }
        const std::string url = entry->first;
        entry = recheckAt_.erase(entry);
        ItemPageState state;
        bool read = false;
        {
            std::optional<NetworkOperation> operation;
            if (!NetworkOperation::Busy())
                operation.emplace();
            NestedFetchScope nested;
            read = FetchItemPageState(url, state);
        }
        ScheduledBid& armed = prepared->second->bid;
        if (read && !state.Ended() && state.member.empty()) {
            // The site ended the session the bid was prepared in: its
            // confirmation is void, and nobody could bid at the moment.
            notices.push_back({PrepareNotice::Kind::NoMember, armed, "the item page shows no signed-in member"});
            prepared_.erase(url);
            prepareTriedAt_.erase(url);
            continue;
        }
        if (!read || state.Ended() || state.endMs < 0 || state.endMs == armed.endMs || !Move(url, state.endMs))
            continue;
        armed.endMs = state.endMs;
        notices.push_back({PrepareNotice::Kind::EndMoved, armed, "the site moved the end"});
        // Prepared again for the new moment, or left whole for it.
        prepared_.erase(url);
        prepareTriedAt_.erase(url);
    }
}

std::vector<std::string> ScheduledBids::MarkDue(std::string_view password, std::string_view onlyUrl,
                                                std::vector<ScheduledBid>& finished) {
    std::vector<std::string> sending;
    FileLock lock(path_);
    if (!Reload())
        return sending;
    const long long now = SiteNowMs();
    // Once one bid's moment has come, those due within the next moments go
    // in the same volley, each leaving at its own moment: one volley waits
    // for its answers, and a bid due meanwhile must not wait for them.
    bool momentCame = false;
    for (const ScheduledBid& bid : bids_)
        momentCame = momentCame || (bid.state == ScheduledBidState::Pending && now >= bid.FireAtMs() &&
                                    (onlyUrl.empty() || bid.url == onlyUrl));
    if (!momentCame)
        return sending;
    std::vector<const ScheduledBid*> due;
    for (const ScheduledBid& bid : bids_)
        if (bid.state == ScheduledBidState::Pending && now >= bid.FireAtMs() - VOLLEY_AHEAD_MS &&
            (onlyUrl.empty() || bid.url == onlyUrl))
            due.push_back(&bid);
    // A group's bids in the order of their ends.
    std::sort(due.begin(), due.end(), [](const ScheduledBid* a, const ScheduledBid* b) {
        return a->endMs != b->endMs ? a->endMs < b->endMs : a->url < b->url;
    });
    std::vector<std::string> urls;
    for (const ScheduledBid* bid : due)
        urls.push_back(bid->url);
    bool changed = false;
    for (const std::string& url : urls) {
        ScheduledBid* held = FindMutable(url);
        const GroupVerdict verdict = JudgeGroupTurn(bids_, *held, sending);
        if (verdict.turn == GroupTurn::Wait)
            continue; // again once the earlier one's answer is in
        const bool late = now > held->FireAtMs() + SCHEDULED_BID_GRACE_MS || now >= held->endMs;
        if (password.empty() && verdict.turn == GroupTurn::Go) {
            // The site would only refuse it. Another Kelo that has the
            // password (a scheduler) may still send it until the grace ends.
            if (!late)
                continue;
            held->state = ScheduledBidState::Failed;
            held->outcome = NotSentOutcome("ﾊﾟｽﾜｰﾄﾞがありません");
        } else if (late) {
            held->state = ScheduledBidState::Missed;
            held->outcome = "入札を送る前に時刻が過ぎました";
        } else if (verdict.turn != GroupTurn::Go) {
            held->state = ScheduledBidState::Skipped;
            held->outcome = verdict.reason;
        } else {
            held->state = ScheduledBidState::InFlight;
            held->outcome = std::string(SENDER_MARK) + std::to_string(getpid());
            sending.push_back(url);
            changed = true;
            continue;
        }
        finished.push_back(*held);
        changed = true;
    }
    if (!changed)
        return sending;
    // The marks must be in place before the first request, but waiting for
    // the disk here made bids leave up to a second late on a busy machine.
    // A kill keeps the renamed file; a power cut during the exchange may
    // take the mark back, and the bid, its moment then long past, is
    // reported as missed rather than sent again.
    if (!Write(Durability::Process)) {
        // Unmarked, a kill during the exchange could send them twice.
        Reload();
        for (const std::string& url : sending) {
            ScheduledBid failed = *FindMutable(url);
            failed.state = ScheduledBidState::Failed;
            failed.outcome = NotSentOutcome("予約入札ﾌｧｲﾙに書き込めません");
            finished.push_back(failed);
        }
        sending.clear();
    }
    return sending;
}

std::vector<ScheduledBid> ScheduledBids::Volley(const std::vector<std::string>& urls, std::string_view password) {
    std::vector<std::unique_ptr<ArmedBid>> volley;
    long long lastEndMs = 0;
    for (const std::string& url : urls) {
        const ScheduledBid& bid = *FindMutable(url);
        auto prepared = prepared_.find(url);
        if (prepared != prepared_.end() && prepared->second->password == password &&
            prepared->second->bid.endMs == bid.endMs) {
            volley.push_back(std::move(prepared->second));
        } else {
            // Not prepared in time: the whole exchange, now.
            volley.push_back(std::make_unique<ArmedBid>(bid, password));
        }
        if (prepared != prepared_.end())
            prepared_.erase(prepared);
        prepareTriedAt_.erase(url);
        recheckAt_.erase(url);
        volley.back()->bid = bid;
        volley.back()->startAtMs = bid.FireAtMs();
        lastEndMs = std::max(lastEndMs, bid.endMs);
    }
    std::vector<ArmedBid*> all;
    for (const auto& armed : volley)
        all.push_back(armed.get());
    {
        // The bids go on time whatever the user is doing: they hold the
        // network when that is free, so that the user's commands wait for
        // them, and run inside a listing's fetch when one is on its way.
        std::optional<NetworkOperation> operation;
        if (!NetworkOperation::Busy())
            operation.emplace();
        NestedFetchScope nested;
        // Nothing may reach the site once the auctions have ended, however
        // slow the site is at the moment.
        FetchCancelScope untilEnd([lastEndMs] { return SiteNowMs() >= lastEndMs; });
        RunTogether(all, SteppedBidExchange::Stage::Ended, true);
    }
    std::vector<ScheduledBid> fired;
    for (const ArmedBid* armed : all)
        fired.push_back(armed->Finished());
    return fired;
}

void ScheduledBids::Record(const ScheduledBid& bid) {
    if (ScheduledBid* held = FindMutable(bid.url))
        *held = bid;
    else
        bids_.push_back(bid);
}

std::vector<ScheduledBid> ScheduledBids::FireDue(std::string_view password, std::string_view onlyUrl) {
    std::vector<ScheduledBid> fired;
    // The exchange pumps while it waits; a timer firing again meanwhile finds
    // the bids in flight, but must not start a second round under this one.
    if (gFiring)
        return fired;
    gFiring = true;
    // A group's later bid due in the same round waits for the earlier one's
    // answer, then goes (or is skipped) in a round of its own.
    for (;;) {
        const std::vector<std::string> sending = MarkDue(password, onlyUrl, fired);
        if (sending.empty())
            break;
        const std::vector<ScheduledBid> results = Volley(sending, password);
        FileLock lock(path_);
        Reload();
        for (const ScheduledBid& result : results) {
            Record(result);
            fired.push_back(result);
        }
        Write(Durability::Process);
    }
    gFiring = false;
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

void ScheduledBids::SkipRestOfGroup(const ScheduledBid& won, std::vector<ScheduledBid>& changed) {
    if (won.group.empty())
        return;
    for (ScheduledBid& bid : bids_)
        if (bid.group == won.group && bid.url != won.url && bid.state == ScheduledBidState::Pending) {
            bid.state = ScheduledBidState::Skipped;
            bid.outcome = GroupWonOutcome(won);
            prepared_.erase(bid.url);
            changed.push_back(bid);
        }
}

namespace {

// The ended page says nothing for the member when the session was lost; the
// won list then tells a win. False when the list could not be read.
bool ReadWonList(std::string_view url, bool& listed) {
    std::string page;
    const std::string id = ItemIdFromUrl(std::string(url));
    if (id.empty() || !FetchPage(PRIMARY_USER_HOST, MyStatusObject(3), page))
        return false;
    ConvertEucToSjis(page);
    // A page without the list's table is the sign-in page.
    if (FindMarker(page, "操作</font></nobr></b></td></tr>", 0) < 0)
        return false;
    listed = page.find("/jp/auction/" + id + "\"") != std::string::npos;
    return true;
}

} // namespace

std::vector<ScheduledBid> ScheduledBids::SettleOutcomes() {
    std::vector<ScheduledBid> changed;
    if (gFiring || gPreparing)
        return changed;
    {
        FileLock lock(path_);
        if (!Reload())
            return changed;
    }
    const long long now = SiteNowMs();
    std::vector<ScheduledBid> reading;
    for (const ScheduledBid& bid : bids_) {
        if (bid.state != ScheduledBidState::Leads || now < bid.endMs + OUTCOME_AFTER_END_MS ||
            outcomeReadings_[bid.url] >= OUTCOME_READINGS)
            continue;
        const auto at = outcomeReadAt_.find(bid.url);
        if (at == outcomeReadAt_.end() || now >= at->second)
            reading.push_back(bid);
    }
    if (reading.empty() || NetworkOperation::Busy())
        return changed;
    for (ScheduledBid bid : reading) {
        ItemPageState state;
        bool known = false;
        bool won = false;
        {
            NetworkOperation operation;
            if (!operation.Started())
                return changed;
            if (FetchItemPageState(bid.url, state) && (state.outcome == AuctionOutcome::Won ||
                                                      state.outcome == AuctionOutcome::Lost)) {
                known = true;
                won = state.outcome == AuctionOutcome::Won;
            } else if (state.Ended()) {
                bool listed = false;
                // Only a listed win is sure: the list may lag behind the end.
                if (ReadWonList(bid.url, listed) && listed)
                    known = won = true;
            }
        }
        outcomeReadAt_[bid.url] = SiteNowMs() + OUTCOME_AFTER_END_MS;
        if (!known) {
            if (++outcomeReadings_[bid.url] >= OUTCOME_READINGS) {
                bid.outcome = "入札時刻に最高額でしたが、結果を読めませんでした。商品ﾍﾟｰｼﾞで確かめてください";
                FileLock lock(path_);
                if (Reload() && FindMutable(bid.url) && FindMutable(bid.url)->state == ScheduledBidState::Leads) {
                    Record(bid);
                    Write();
                }
                changed.push_back(bid);
            }
            continue;
        }
        FileLock lock(path_);
        if (!Reload())
            continue;
        ScheduledBid* held = FindMutable(bid.url);
        if (!held || held->state != ScheduledBidState::Leads)
            continue;
        held->state = won ? ScheduledBidState::Won : ScheduledBidState::Lost;
        held->outcome = won ? WonOutcome(state.price) : "ほかの入札者が落札しました";
        const ScheduledBid settled = *held;
        changed.push_back(settled);
        if (won)
            SkipRestOfGroup(settled, changed);
        Write();
    }
    return changed;
}

bool ScheduledBids::AwaitsOutcome() const {
    for (const ScheduledBid& bid : bids_) {
        const auto readings = outcomeReadings_.find(bid.url);
        if (bid.state == ScheduledBidState::Leads && (readings == outcomeReadings_.end() || readings->second < OUTCOME_READINGS))
            return true;
    }
    return false;
}

bool ScheduledBids::Idle() const {
    for (const ScheduledBid& bid : bids_)
        if (bid.state == ScheduledBidState::Pending || (bid.state == ScheduledBidState::InFlight && SenderIsRunning(bid)))
            return false;
    return !AwaitsOutcome();
}

bool ScheduledBids::WantsAwake() const { return NextFireAtMs() >= 0 || AwaitsOutcome(); }

} // namespace kelo
