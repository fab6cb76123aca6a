// history: the earlier configurations kept before the keyboard's contents were replaced, and
// their restore to the keyboard.
#include <cstdio>
#include <string>

#include "ctl_command.h"
#include "model/config_history.h"

namespace keyvane::ctl {
namespace {

int RunHistory(Arguments args);

constexpr Command kCommands[] = {
    {"history", "[restore N]", "list the earlier configurations, or write number N back to the keyboard", RunHistory,
     "Before the keyboard's contents are replaced (Apply, Restore, keyvane-ctl write, ...) the profile\n"
     "cache file is kept in the history folder; the last 30 stay. Without arguments the copies are\n"
     "listed, newest first (number, local time, file); \"restore N\" writes copy N to the keyboard as\n"
     "\"keyvane-ctl write\" does, keeping the configuration it replaces.\n"},
};

int RunHistory(Arguments args) {
    // Read once for both uses. Numbers follow the order of this list, so a copy's number can
    // change when a newer one is added between listing and restoring.
    const std::vector<HistoryEntry> entries = ListHistory();
    if (args.empty()) {
        if (entries.empty()) std::printf("no earlier configurations in %s\n", HistoryFolder().c_str());
        for (size_t i = 0; i < entries.size(); ++i)
            std::printf("%2zu  %s  %s\n", i + 1, entries[i].label.c_str(), entries[i].file.c_str());
        return kExitOk;
    }
    if (args.size() != 2 || args[0] != "restore") return Misuse(kCommands[0]);
    size_t n = 0;
    // Takes digits alone. The bound is tested before the next digit is added, so n cannot
    // overflow: "99999" reaches 9999 and is refused at the fifth digit. An empty argument leaves n
    // at 0, which the range check below refuses.
    for (char c : args[1]) {
        if (c < '0' || c > '9' || n > 1000) return Misuse(kCommands[0]);
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (n == 0 || n > entries.size())
        return Fail(kExitUsage, "no earlier configuration " + std::string(args[1]) + " (there are " +
                                    std::to_string(entries.size()) + ")");
    // The restore runs the write command itself, found by name, so its checks, warnings and exit
    // codes apply here unchanged.
    const Command* write = FindCommand("write");
    if (!write) return Fail(kExitFailed, "cannot write to the keyboard");
    // A named string, because fileArg and the argument span refer to its characters until run
    // returns; entry n is at index n - 1.
    const std::string file = entries[n - 1].file.string();
    const std::string_view fileArg = file;
    return write->run(Arguments(&fileArg, 1));
}

}  // namespace

std::span<const Command> HistoryCommands() { return kCommands; }

}  // namespace keyvane::ctl
