#pragma once
// kelo-cli: runs one command of the command line over the core's commands,
// with the terminal as every pane and dialog.

#include "CommandLine.h"
#include "TerminalFetchWait.h"
#include "TerminalBrowser.h"
#include "TerminalMessageBox.h"
#include "TerminalProgress.h"
#include "TerminalPump.h"

#include "app/KeloCommands.h"
#include "item/ButtonBar.h"
#include "listing/MemoryResultList.h"

namespace kelo::cli {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

class KeloCli {
public:
    KeloCli();
    ~KeloCli();
    KeloCli(const KeloCli&) = delete;
    KeloCli& operator=(const KeloCli&) = delete;

    int Run(const CommandLine& line);

private:
    int Search(const CommandLine& line);
    int Category(const CommandLine& line);
    int MyList(const CommandLine& line);
    int Sorel(const CommandLine& line);
    int Item(const CommandLine& line);
    int Bid(const CommandLine& line);
    int SignIn(const CommandLine& line);
    int Snipe(const CommandLine& line);
    // The end of the item a bid is scheduled for, from its page (which also
    // sets the site's clock): EXIT_DONE, or EXIT_FAILED once the reason is told.
    static int ReadScheduledEnd(const std::string& operand, const std::string& url, long long& endMs);
    int Battle(const CommandLine& line);
    // The scheduled bids' store from the terminal (ScheduleCommands.cpp).
    int Schedule(const CommandLine& line);
    int Scheduled();
    int Unschedule(const CommandLine& line);
    int RunScheduler(const CommandLine& line);
    // One round of the battle list; false when a list could not be loaded.
    bool PrintBattleList();
    int ListFavorites();
    int AddFavorite(const CommandLine& line);
    int DeleteFavorite(const CommandLine& line);
    int CheckFavorites();
    int ImportFavorites();
    int ExportFavorites(const CommandLine& line);
    int ListHistory();
    int PrintTree();
    int UpdateCategories();
    int ListSavedSearches();
    int AddSavedSearch(const CommandLine& line);
    int DeleteSavedSearch(const CommandLine& line);
    int RunSavedSearches(const CommandLine& line);

    // The rows of the list, then the status: failed when the loader failed,
    // reported anything or was stopped with Ctrl+C.
    int ListingDone(int loaded);
    int Status(bool succeeded) const;
    int UsageError(const std::string& reason) const;
    // The title a user would have seen for the item: its latest history
    // entry's, else the item's identifier.
    std::string KnownTitle(const std::string& url);
    // The password from --password, else typed at the terminal.
    bool Password(const CommandLine& line, std::string& password) const;

    TerminalMessageBox messages_;
    TerminalFetchWait fetchWait_;
    MemoryResultList list_;
    TerminalProgress progress_;
    TerminalPump pump_;
    TerminalBrowser browser_;
    ButtonBar buttonBar_;
    KeloCommands commands_;
};

} // namespace kelo::cli
