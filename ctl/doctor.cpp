// doctor: why the keyboard is or is not reachable, and the command that fixes it.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ctl_command.h"
#include "model/app_rules.h"
#include "platform/focus/focus_watcher_choice.h"
#include "platform/display_platform.h"
#include "platform/keyboard_access.h"
#include "platform/paths.h"

namespace keyvane::ctl {
namespace {

namespace fs = std::filesystem;

// The account name of uid, or the number as text when the user database has no entry, so an owner
// without an account still shows as, say, "1234". getpwuid returns storage that a later call may
// overwrite; the returned string is a copy.
std::string UserName(uid_t uid) {
    if (const passwd* p = ::getpwuid(uid)) return p->pw_name;
    return std::to_string(uid);
}

// Works as UserName does, with the group database.
std::string GroupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

// Declared ahead because kCommands holds its address while its body uses kCommands[0] for the
// usage line.
int RunDoctor(Arguments args);

constexpr Command kCommands[] = {
    {"doctor", "", "explain why the keyboard is or is not reachable (exit 1: attached but unreachable)", RunDoctor,
     "Lists the keyboard's hidraw nodes with their owner, mode and whether you may open them, whether\n"
     "the udev rule is installed, the virtual keyboards found and the library's backends, the focus\n"
     "watcher that switching profiles by application uses here, and prints the command that fixes\n"
     "what it found.\n"},
};

int RunDoctor(Arguments args) {
    if (!args.empty()) return Misuse(kCommands[0]);
    const KeyboardAccess access = InspectKeyboardAccess();

    std::printf("Keyboard 0C45:766C: ");
    if (!access.attached()) std::printf("not attached (no hidraw node in sysfs)\n");
    else std::printf("%zu hidraw node%s\n", access.nodes.size(), access.nodes.size() == 1 ? "" : "s");
    for (const HidrawNode& n : access.nodes) {
        if (!n.present) {
            std::printf("  %s: missing (sysfs lists it, but the device node does not exist)\n", n.node.c_str());
            continue;
        }
        std::printf("  %s: owner %s:%s, mode %04o, %s%s%s\n", n.node.c_str(), UserName(n.owner).c_str(),
                    GroupName(n.group).c_str(), static_cast<unsigned>(n.mode),
                    n.canOpen ? "you can open it" : "you cannot open it (", n.canOpen ? "" : n.openError.c_str(),
                    n.canOpen ? "" : ")");
    }

    if (access.rules.empty()) {
        std::printf("udev rule %s: not installed\n", kUdevRuleName);
    } else {
        for (const fs::path& rule : access.rules) std::printf("udev rule: %s\n", rule.c_str());
    }

    std::printf("Backends: virtual %s, hidapi %s (USBGATE_BACKENDS)\n", access.virtualBackend ? "on" : "off",
                access.hidapiBackend ? "on" : "off");
    std::printf("Virtual keyboards in %s:", access.virtualFolder.c_str());
    if (access.virtualKeyboards.empty()) std::printf(" none");
    for (const std::string& name : access.virtualKeyboards) std::printf(" %s", name.c_str());
    std::printf("\n");
    std::error_code ec;
    const fs::path library = ProgramFolder() / "libUsbGate.so";
    std::printf("Library: %s%s\n", library.c_str(), fs::exists(library, ec) ? "" : " (missing)");
    std::printf("Display: %s\n", ChooseDisplayPlatform(CurrentDisplaySession()).reason.c_str());

    // Profiles by the application in front: the watcher the program would choose here.
    const AppRules rules = LoadAppRules();
    const FocusWatcherChoice focus = ChooseFocusWatcher();
    std::printf("Profiles by application: %s, %zu rule%s; focus watcher: %s\n", rules.enabled ? "on" : "off",
                rules.rules.size(), rules.rules.size() == 1 ? "" : "s", focus.description.c_str());
    if (!focus.note.empty()) std::printf("  (%s)\n", focus.note.c_str());

    if (access.unreachable()) {
        std::printf("\nThe keyboard is attached, but you cannot open it. To fix this, run:\n  %s\n",
                    access.fixCommand().c_str());
        std::printf("then unplug the keyboard and plug it in again. The rule grants access to the user of\n"
                    "the local desktop session (not to remote logins).\n");
        return kExitFailed;
    }
    if (access.attached() && !access.hidapiBackend)
        std::printf("\nThe keyboard is reachable, but USBGATE_BACKENDS leaves out hidapi, so it is not used.\n");
    else if (access.attached())
        std::printf("\nThe keyboard is reachable.\n");
    return kExitOk;
}

}  // namespace

std::span<const Command> DoctorCommands() { return kCommands; }

}  // namespace keyvane::ctl
