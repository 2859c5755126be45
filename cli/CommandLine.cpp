/*
 * Parses kelo-cli's arguments into a CommandLine and checks them against COMMANDS, a table of each
 * command's operand counts and allowed options. Parse first splits the arguments into words and
 * options, then joins a second word onto favorites, categories or saved to form a two-word
 * command. It then finds that command's shape, checks the operand count and applies each option
 * through SetOption. Last come the checks the table cannot express: saved add needs exactly one of
 * a keyword or --category, and mylist needs a digit from 0 to 3. Usage returns the help text
 * printed after a usage error.
 */
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kelo::cli {
namespace {

// One row per command as Parse spells it, the two-word forms joined by one space; minOperands and
// maxOperands are inclusive bounds.
struct CommandShape {
    std::string_view name;
    std::size_t minOperands;
    std::size_t maxOperands;
    // Only three names fit, so a command allows at most three options; snipe already uses all
    // three, and unused slots stay empty.
    std::array<std::string_view, 3> options; // those taking a value, or "watch"
};

// FindShape takes the first row whose name equals the command. Example: bid needs exactly two
// operands (URL and AMOUNT) and allows only --quantity and --password.
constexpr CommandShape COMMANDS[] = {
    {"search", 1, 1, {}},
    {"category", 1, 1, {}},
    {"mylist", 1, 1, {}},
    {"sorel", 1, 1, {}},
    {"item", 1, 1, {"page"}},
    {"bid", 2, 2, {"quantity", "password"}},
    {"signin", 1, 1, {"password"}},
    {"favorites", 0, 0, {}},
    {"favorites add", 1, 2, {"watch"}},
    {"favorites delete", 1, 1, {}},
    {"favorites check", 0, 0, {}},
    {"favorites import", 0, 0, {}},
    {"favorites export", 1, 1, {}},
    {"history", 0, 0, {}},
    {"tree", 0, 0, {}},
    {"snipe", 2, 2, {"quantity", "lead", "password"}},
    {"battle", 0, 0, {"watch"}},
    {"categories update", 0, 0, {}},
    {"schedule", 2, 2, {"quantity", "lead", "group"}},
    {"scheduled", 0, 0, {}},
    {"unschedule", 1, 1, {}},
    {"scheduler", 0, 0, {"until-idle", "password"}},
    {"saved", 0, 0, {}},
    {"saved add", 0, 1, {"name", "category"}},
    {"saved delete", 1, 1, {}},
    {"saved run", 0, 1, {}},
};

// The favourites' check, import and export, beside add and delete.
bool IsFavoritesTrackerCommand(std::string_view word) {
    // A favorites command whose second word passes this check, or is add or delete, becomes a
    // two-word command.
    return word == "check" || word == "import" || word == "export";
}
// Options that are switches and take no value.
bool IsSwitch(std::string_view name) { return name == "until-idle"; }

// battle's --watch takes the seconds between rounds; favorites add's is a switch.
bool WatchTakesValue(std::string_view command) { return command == "battle"; }

// Linear scan of COMMANDS; nullptr makes Parse report an unknown command.
const CommandShape* FindShape(std::string_view name) {
    for (const CommandShape& shape : COMMANDS)
        if (shape.name == name)
            return &shape;
    return nullptr;
}

// Tests every slot of the shape's options array.
bool Allows(const CommandShape& shape, std::string_view option) {
    return std::find(shape.options.begin(), shape.options.end(), option) != shape.options.end();
}

// Called only for names that Allows accepted and that carry a value, so the last else branch is
// reached only by password. Only --page is checked here; every other value is stored as typed and
// judged by the command that uses it. Options given twice keep the later value, because each
// branch assigns.
bool SetOption(CommandLine& line, std::string_view name, std::string value, std::string& error) {
    if (name == "page") {
        if (value != "item" && value != "bids" && value != "qanda") {
            error = "--page takes item, bids or qanda";
            return false;
        }
        line.page = std::move(value);
    } else if (name == "quantity") {
        line.quantity = std::move(value);
    } else if (name == "lead") {
        line.lead = std::move(value);
    } else if (name == "watch") {
        // battle's --watch N lands in everySeconds, which KeloCli::Battle reads as the seconds
        // between rounds.
        line.everySeconds = std::move(value);
    } else if (name == "group") {
        line.group = std::move(value);
    } else if (name == "name") {
        line.name = std::move(value);
    } else if (name == "category") {
        line.category = std::move(value);
    } else {
        line.password = std::move(value);
    }
    return true;
}

} // namespace

// Options are gathered first and applied only once the command is known, because which options are
// allowed, and whether --watch takes a value, depend on the command.
bool CommandLine::Parse(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
    // Resets every field so nothing from an earlier call survives.
    line = CommandLine{};
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::optional<std::string>>> options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and anything not starting with '-' are words. After "--" every argument is a
        // word, even one starting with '-'. Any other single-dash argument besides -h is refused
        // as an unknown option.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            words.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            line.help = true;
            return true;
        } else if (argument.rfind("--", 0) == 0) {
            const std::size_t equals = argument.find('=');
            // The name is the text between "--" and the first '='. Example: "--page=bids" gives
            // name "page" and value "bids"; "--page bids" gives name "page" and takes "bids" as
            // the next argument below.
            std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            std::optional<std::string> value;
            // A value written with '=' is kept even for a switch, so the loop below can refuse it.
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (!IsSwitch(name) && (name != "watch" || (!words.empty() && WatchTakesValue(words[0]))) &&
                     i + 1 < arguments.size())
                value = arguments[++i];
            options.emplace_back(std::move(name), std::move(value));
        } else {
            error = "unknown option " + argument;
            return false;
        }
    }
    // An empty argument list, or options alone, makes no command.
    if (words.empty()) {
        error = "no command given";
        return false;
    }

    // Counts the words that make up the command; the operands start after them.
    std::size_t used = 1;
    line.command = words[0];
    // Any other second word stays an operand. Example: "favorites foo" is the command favorites
    // with one operand, which then fails the operand count of zero.
    if ((line.command == "favorites" && words.size() > 1 &&
         (words[1] == "add" || words[1] == "delete" || IsFavoritesTrackerCommand(words[1]))) ||
        (line.command == "categories" && words.size() > 1 && words[1] == "update")) {
        line.command += " " + words[1];
        used = 2;
    }
    if (line.command == "saved" && words.size() > 1 && (words[1] == "add" || words[1] == "delete" || words[1] == "run")) {
        line.command += " " + words[1];
        used = 2;
    }
    const CommandShape* shape = FindShape(line.command);
    if (!shape) {
        error = "unknown command " + words[0];
        return false;
    }
    // The remaining words in their original order, with the options already taken out.
    line.operands.assign(words.begin() + static_cast<long>(used), words.end());
    // Example: "bid URL" has one operand, fewer than bid's minimum of 2, so it is refused.
    if (line.operands.size() < shape->minOperands || line.operands.size() > shape->maxOperands) {
        error = "wrong number of operands for " + line.command;
        return false;
    }

    // Options are checked in the order they were typed; the first one that fails ends the parse.
    for (auto& [name, value] : options) {
        if (!Allows(*shape, name)) {
            error = "--" + name + " does not go with " + line.command;
            return false;
        }
        if (IsSwitch(name)) {
            if (value) {
                error = "--" + name + " takes no value";
                return false;
            }
            line.untilIdle = true;
        } else if (name == "watch" && !WatchTakesValue(line.command)) {
            if (value) {
                error = "--watch takes no value";
                return false;
            }
            line.watch = true;
        } else if (!value) {
            error = "--" + name + " needs a value";
            return false;
        } else if (!SetOption(line, name, std::move(*value), error)) {
            return false;
        }
    }

    // True both when neither is given and when both are. Example: "saved add foo --category URL"
    // is refused, and so is a bare "saved add".
    if (line.command == "saved add" && line.operands.empty() == !line.category) {
        error = "saved add takes a KEYWORD or --category URL";
        return false;
    }
    if (line.command == "mylist") {
        // Indexing is safe because mylist's shape demands exactly one operand; KeloCli::MyList
        // relies on this check when it subtracts '0'.
        const std::string& list = line.operands[0];
        if (list.size() != 1 || list[0] < '0' || list[0] > '3') {
            error = "mylist takes a list number from 0 to 3";
            return false;
        }
    }
    return true;
}

// KeloCli::UsageError prints this text after each usage error. The forms shown here should stay in
// step with COMMANDS and with the checks in Parse.
const char* CommandLine::Usage() {
    return "usage: kelo-cli COMMAND [ARGUMENTS]\n"
           "\n"
           "Listings (rows on standard output: flags, title, price, bids or bidder,\n"
           "time left, URL, separated by tabs):\n"
           "  kelo-cli search KEYWORD          keyword search on Vanto, every page\n"
           "  kelo-cli category URL            a category listing (URL or path on the list host)\n"
           "  kelo-cli mylist N                my-auction list N: 0 watched (running),\n"
           "                                   1 watched (ended), 2 bidding, 3 won\n"
           "  kelo-cli sorel PATH              a Sorel category page\n"
           "\n"
           "Items:\n"
           "  kelo-cli item URL [--page item|bids|qanda]\n"
           "                                   the item summary; the item page is also\n"
           "                                   recorded in the history\n"
           "  kelo-cli bid URL AMOUNT [--quantity N] [--password P]\n"
           "                                   the whole bid exchange, answering the site's\n"
           "                                   confirmations on standard input\n"
           "  kelo-cli snipe URL AMOUNT [--quantity N] [--lead S] [--password P]\n"
           "                                   a scheduled bid: waits until S seconds (default\n"
           "                                   8) before the end on the site's clock, bids AMOUNT\n"
           "                                   and re-bids what the site needs to lead while\n"
           "                                   within AMOUNT; when it leads, waits for the end and\n"
           "                                   prints won or lost; exit 0 unless outbid, failed\n"
           "                                   or lost. Ctrl+C before the bid cancels it\n"
           "  kelo-cli schedule URL AMOUNT [--quantity N] [--lead S] [--group NAME]\n"
           "                                   adds a scheduled bid (the end read from the item\n"
           "                                   page) to the store the window uses, and prints it;\n"
           "                                   the bids of one group are won one of: bid in the\n"
           "                                   order of their ends, the rest skipped once one wins\n"
           "  kelo-cli scheduled               every scheduled bid: state, group, moment,\n"
           "                                   maximum, quantity, lead, URL, title, outcome\n"
           "  kelo-cli unschedule URL          cancels the item's scheduled bid\n"
           "  kelo-cli scheduler [--until-idle] [--password P]\n"
           "                                   fires every scheduled bid as the window does,\n"
           "                                   one line per event, until Ctrl+C; with\n"
           "                                   --until-idle, until no bid waits and every\n"
           "                                   outcome it waits for is known; keeps the\n"
           "                                   system from sleeping while a bid waits\n"
           "  kelo-cli battle [--watch N]      running watch list and bidding list items with\n"
           "                                   their time left and scheduled bid; every N\n"
           "                                   seconds with --watch\n"
           "  kelo-cli signin USER [--password P]\n"
           "                                   signs in to Vanto; the session is shared\n"
           "                                   with the desktop application\n"
           "\n"
           "Collections:\n"
           "  kelo-cli favorites               name and URL of every favourite\n"
           "  kelo-cli favorites add URL [NAME] [--watch]\n"
           "                                   --watch also puts it on the site's watch list\n"
           "  kelo-cli favorites delete NAME\n"
           "  kelo-cli favorites check         reads every favourite's item page: name, URL,\n"
           "                                   price, bids, end, time left and state (running,\n"
           "                                   ended, won, lost, gone, failed); the values are\n"
           "                                   kept for the desktop application's list\n"
           "  kelo-cli favorites import        the running watch list's items that are no\n"
           "                                   favourites yet become favourites: name and URL\n"
           "                                   of each one added (needs a signed-in session)\n"
           "  kelo-cli favorites export FILE   the favourites with their values as CSV (UTF-8\n"
           "                                   with BOM), or as a page when FILE ends in .html\n"
           "  kelo-cli history                 title and URL, oldest first\n"
           "  kelo-cli tree                    the category tree\n"
           "  kelo-cli categories update       both sites' category lists read from the\n"
           "                                   sites and written as category.lst and\n"
           "                                   sorel.lst in the current folder; prints each\n"
           "                                   file with its number of categories\n"
           "\n"
           "Saved searches (run by the desktop application every 15, 30 or 60 minutes):\n"
           "  kelo-cli saved                   name, kind, minutes between runs (0 by hand),\n"
           "                                   new listings and what is searched\n"
           "  kelo-cli saved add KEYWORD [--name NAME]\n"
           "  kelo-cli saved add --category URL [--name NAME]\n"
           "                                   saves a keyword search or a category listing,\n"
           "                                   run every 60 minutes; the name is the keyword\n"
           "                                   or URL unless given\n"
           "  kelo-cli saved delete NAME\n"
           "  kelo-cli saved run [NAME]        runs one or every saved search and prints each\n"
           "                                   listing not seen by an earlier run: the saved\n"
           "                                   search's name, then the row as search prints it\n"
           "\n"
           "Without --password, snipe and scheduler take the Vanto password of the options\n"
           "when it is set; otherwise the password is read from the terminal without echo.\n"
           "Settings are the desktop application's; the lists (category.lst, sorel.lst,\n"
           "black.lst) and the dump files are in the current folder.\n"
           "Exit status: 0 success, 1 a failure was reported or Ctrl+C stopped the command, 2 usage\n"
           "error. Ctrl+C stops a page on its way at once; a listing prints the rows loaded so far.\n";
}

} // namespace kelo::cli
