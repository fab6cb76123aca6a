/*
 * Scans the arguments for a request for information, answers the first one found on standard
 * output and hands the caller an exit code; other arguments, such as /Start, are passed over
 * without judgement.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

#include "platform/program_version.h"

namespace keyvane {

namespace {

// Printed with fputs, which adds no newline, so the text must end with its own.
constexpr const char* kUsage =
    "Usage: keyvane [/Start] [/Update] [/Kill]\n"
    "Configures the Pellmark USB gaming keyboard from the notification area: keys and G keys,\n"
    "macros, lighting, report rate and the keyboard's three on-board profiles.\n"
    "\n"
    "Only one Keyvane runs for each user; a second start hands its request to the running one.\n"
    "\n"
    "Options:\n"
    "  /Start         start in the notification area without opening the window\n"
    "  /Update        open the firmware update dialog\n"
    "  /Kill          ask the running Keyvane to exit\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/Pellmark          settings (default ~/.config/Pellmark)\n"
    "  $XDG_DATA_HOME/Pellmark            profile cache and earlier configurations\n"
    "                                     (default ~/.local/share/Pellmark)\n"
    "  $XDG_DATA_HOME/Pellmark/Package    where to put the keyboard's firmware updater;\n"
    "                                     the update dialog looks there first, then in\n"
    "                                     the program folder's Package folder\n"
    "                                     (/usr/lib/keyvane/Package when installed)\n"
    "\n"
    "keyvane-ctl does the same from the command line; keyvane-vkbd runs a virtual keyboard.\n";

}  // namespace

// The first match in argument order wins: "/Start --version --help" prints just the version.
// Success is an optional holding 0, so callers must test whether it has a value, not the value
// itself.
std::optional<int> AnswerInformationOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // As a string_view, == compares the characters; with the bare char pointers it would
        // compare addresses. The match is whole and case-sensitive, so "--Help" passes through.
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("keyvane %s\n", ProgramVersion());
            return 0;
        }
    }
    // Also reached with no arguments, or with misspelt ones, which get no message here.
    return std::nullopt;
}

}  // namespace keyvane
