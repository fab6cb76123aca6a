// Commands on the keyboard, through libUsbGate.so as the program uses it: info, read, write,
// profile.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ctl_command.h"
#include "keyboard_session.h"
#include "device/active_profile.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/keyboard_copy.h"
#include "device/kept_messages.h"
#include "device/upload.h"
#include "model/config_history.h"
#include "model/lang_text.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "platform/paths.h"
#include "show_format.h"

namespace keyvane::ctl {
namespace {

namespace fs = std::filesystem;

// Runs the commands that need the keyboard itself: showing its state, copying it to a file,
// writing a file to it and switching its active profile. Each handler checks its arguments first,
// then makes a KeyboardSession, which holds the keyboard lock and the device link until the
// handler returns. The session's unreachable() must be asked before any device call, as the
// constructor may have stopped early; it has already printed the reason when it gives an exit
// code.
int RunInfo(Arguments args);
int RunRead(Arguments args);
int RunWrite(Arguments args);
int RunProfile(Arguments args);

// The handlers find their usage text by position, from kCommands[0] for info to kCommands[3] for
// profile, so the order here and those indices must change together.
constexpr Command kCommands[] = {
    {"info", "", "show the keyboard's active profile, macro capacity and lighting effects", RunInfo},
    {"read", "FILE", "copy every profile and the macros of the keyboard into a profile file", RunRead},
    {"write", "FILE [--force]", "write every profile and the macros of a profile file to the keyboard", RunWrite,
     "What the keyboard holds is kept in the history folder first (see keyvane-ctl history). When that\n"
     "copy cannot be made the keyboard is left as it is, unless --force says to write all the same.\n"},
    {"profile", "[1|2|3]", "show, or set, the keyboard's active profile (numbered 1-3, as the screens show them)",
     RunProfile},
};

int RunInfo(Arguments args) {
    if (!args.empty()) return Misuse(kCommands[0]);
    KeyboardSession session;
    if (auto failed = session.unreachable()) return *failed;
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return Fail(kExitFailed, "the keyboard does not answer");
    // The device counts profiles from 0 and the user from 1, so a stored 2 is printed as 3.
    std::printf("active profile: %d\n", info.activeProfile + 1);
    std::printf("macro capacity: %u bytes\n", MacroCapacityOf(info));
    std::printf("effects:");
    // Zero entries in the list name no effect and are passed over. The codes printed are those
    // that the light command takes after --effect.
    for (uint8_t effect : info.effects)
        if (effect) std::printf(" %d", effect);
    std::printf("\n");
    return kExitOk;
}

int RunRead(Arguments args) {
    if (args.size() != 1) return Misuse(kCommands[1]);
    KeyboardSession session;
    if (auto failed = session.unreachable()) return *failed;
    const fs::path file(args[0]);
    bool macrosDropped = false;
    int writeError = 0;
    // A nonzero writeError means that the keyboard was read and the file was the trouble, so the
    // system's reason is given; at zero the reading itself failed.
    if (ReadKeyboardToFile(file, &macrosDropped, &writeError) != 1)
        return Fail(kExitFailed, writeError ? "read the keyboard, but cannot write " + file.string() + ": " +
                                                  std::strerror(writeError)
                                            : "cannot read the keyboard");
    // The key assignments are worth keeping without the macros.
    if (macrosDropped)
        std::fprintf(stderr, "keyvane-ctl: warning: %s\n", LangText("EXTRA_MACROS_DAMAGED", CurrentLanguageIndex()).c_str());
    return kExitOk;
}

int RunWrite(Arguments args) {
    std::vector<std::string_view> rest(args.begin(), args.end());
    // Takes out every --force, wherever it stands, so that exactly one argument, the file, must
    // remain.
    const bool force = std::erase(rest, std::string_view("--force")) > 0;
    if (rest.size() != 1) return Misuse(kCommands[2]);
    const fs::path file(rest[0]);
    // Done before the session exists: a file that does not open is refused without waiting for the
    // keyboard lock or keeping a history copy.
    if (auto failed = CheckOpens(file)) return *failed;
    KeyboardSession session;
    if (auto failed = session.unreachable()) return *failed;
    // The configuration about to be replaced must stay within reach.
    if (KeepCurrentConfiguration() < 0) {
        const std::string why = "cannot keep the current configuration in " + HistoryFolder().string() + ": " +
                                std::strerror(errno);
        if (!force) return Fail(kExitFailed, why + "; nothing written (--force writes all the same)");
        Warn("warning: " + why + "; writing all the same (--force)");
    }
    // Against the keyboard's own default table, read by the session.
    WorkingConfig config;
    // This decoded copy serves the warnings alone. RestoreFromFile is given the path, not config,
    // and a file that does not load here gives no warnings and is left for it to judge.
    if (LoadProfileFile(file, config) == 1)
        for (const std::string& warning : OffKeyboardWarnings(config, CurrentDefaultKeyActions())) Warn(warning);
    const int result = RestoreFromFile(file);
    // Tested before the general case, which would otherwise report a write that did not last as
    // one that could not be made.
    if (result == ResultNotKept)
        return Fail(kExitFailed, "the keyboard did not keep " + file.string() + ": what it reads back differs");
    if (result != 1) return Fail(kExitFailed, "cannot write " + file.string() + " to the keyboard");
    return kExitOk;
}

int RunProfile(Arguments args) {
    if (args.size() > 1) return Misuse(kCommands[3]);
    // Stays at -1 when no number is given, which selects showing instead of setting further down.
    int index = -1;
    if (args.size() == 1) {
        if (args[0] != "1" && args[0] != "2" && args[0] != "3") return Misuse(kCommands[3]);
        // The test above has let through just "1", "2" and "3", so this gives 0 to 2.
        index = args[0][0] - '1';
    }
    KeyboardSession session;
    if (auto failed = session.unreachable()) return *failed;
    if (index < 0) {
        const int active = GetActiveProfile();
        if (active == kProfileUnknown) return Fail(kExitFailed, "the keyboard does not answer");
        std::printf("%d\n", active + 1);
        return kExitOk;
    }
    // The messages are shown for every outcome, also a successful one, before the status is turned
    // into an exit code. NotKept comes first because it has its own wording.
    const ProfileSwitchOutcome outcome = SetActiveProfile(index);
    ShowProfileSwitchMessages(Ui(), outcome);
    if (outcome.status == ProfileSwitchStatus::NotKept)
        return Fail(kExitFailed, "the keyboard did not keep profile " + std::string(args[0]) + ": what it reads back differs");
    if (!outcome.switched())
        return Fail(kExitFailed, "cannot set the active profile (" + std::to_string(outcome.result()) + ")");
    return kExitOk;
}

}  // namespace

std::span<const Command> KeyboardCommands() { return kCommands; }

}  // namespace keyvane::ctl
