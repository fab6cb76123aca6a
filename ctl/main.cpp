// keyvane-ctl COMMAND [ARGUMENTS...]: the core's profile files (and, with the device link, the
// keyboard) from the command line. Message boxes of the core go to standard error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ctl_command.h"
#include "platform/keyboard_lock.h"
#include "platform/program_version.h"
#include "stderr_ui.h"

namespace keyvane::ctl {
namespace {

// Starts the program: it takes out the global option, answers the requests for help and version,
// and hands the remaining arguments to the one command they name. Commands are found by walking
// these groups in order, and the general help lists them in the same order. The user interface and
// the lock's waiting rule are set before a command runs, since a KeyboardSession takes the lock in
// its constructor. Fail, FailWrite, Warn and Misuse give the command files one form for messages
// and exit codes.
constexpr CommandGroup kGroups[] = {
    FileCommands,
    KeyboardCommands,
    LightCommands,
    HistoryCommands,
    DoctorCommands,
    JsonCommands,
    AppsCommands,
};

void PrintHelp(std::FILE* out) {
    std::fputs("usage: keyvane-ctl [--no-wait] COMMAND [ARGUMENTS...]\n\n"
               "Commands on the keyboard wait while another program uses it; with --no-wait they fail at once.\n\n"
               "commands:\n",
               out);
    for (CommandGroup group : kGroups)
        for (const Command& c : group()) {
            std::string line = "  " + std::string(c.name) + " " + std::string(c.usage);
            // Pads to column 28, or by two blanks where the usage is longer: "  read FILE" has 11
            // characters and grows to 28, while the 31 of light grow to 33.
            line.resize(std::max<size_t>(line.size() + 2, 28), ' ');
            std::fprintf(out, "%s%.*s\n", line.c_str(), static_cast<int>(c.summary.size()), c.summary.data());
        }
    std::fputs("\noptions:\n  -h, --help                print this help and exit\n"
               "      --version             print the version and exit\n"
               "\nkeyvane-ctl help COMMAND (or COMMAND --help) tells more of one command.\n",
               out);
}

bool AsksForHelp(Arguments args) {
    return std::any_of(args.begin(), args.end(), [](std::string_view a) { return a == "--help" || a == "-h"; });
}

void PrintCommandHelp(const Command& c) {
    std::printf("usage: keyvane-ctl %.*s %.*s\n\n%.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                static_cast<int>(c.usage.size()), c.usage.data(), static_cast<int>(c.summary.size()), c.summary.data());
    if (!c.details.empty()) std::printf("\n%.*s", static_cast<int>(c.details.size()), c.details.data());
}

}  // namespace

// Gives a pointer into the command's own table, or null for an unknown name, which callers must
// test. Names must match exactly, and the first match wins.
const Command* FindCommand(std::string_view name) {
    for (CommandGroup group : kGroups)
        for (const Command& c : group())
            if (c.name == name) return &c;
    return nullptr;
}

// Returns the code it is given, so that a handler can print its reason and leave in one statement.
int Fail(int exitCode, std::string_view message) {
    Warn(message);
    return exitCode;
}

int FailWrite(const std::filesystem::path& file) {
    // Saved first, because building the message below can allocate and so change errno. A caller
    // must come here straight from the failed write.
    const int error = errno;
    return Fail(kExitFailed, "cannot write " + file.string() + ": " + std::strerror(error));
}

void Warn(std::string_view message) {
    // The length is passed along because a string_view need not end in a null character.
    std::fprintf(stderr, "keyvane-ctl: %.*s\n", static_cast<int>(message.size()), message.data());
}

int Misuse(const Command& command) {
    std::fprintf(stderr, "usage: keyvane-ctl %.*s %.*s\n", static_cast<int>(command.name.size()),
                 command.name.data(), static_cast<int>(command.usage.size()), command.usage.data());
    return kExitUsage;
}

}  // namespace keyvane::ctl

int main(int argc, char** argv) {
    using namespace keyvane::ctl;
    StderrUi ui;
    keyvane::SetUi(&ui);
    // With an argc of 0 there is no program name to step over, and starting at argv + 1 would put
    // the start of the range behind its end.
    std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // --no-wait, anywhere: fail at once when another program is using the keyboard.
    const bool wait = std::erase(args, std::string_view("--no-wait")) == 0;
    keyvane::EnableKeyboardLock({wait, [] { Warn("waiting for another program to finish with the keyboard"); }});
    if (args.empty()) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    if (args[0] == "help" && args.size() == 2) {
        const Command* command = FindCommand(args[1]);
        if (!command) return Fail(kExitUsage, "unknown command \"" + std::string(args[1]) + "\" (see keyvane-ctl help)");
        PrintCommandHelp(*command);
        return kExitOk;
    }
    if (args[0] == "--version") {
        std::printf("keyvane-ctl %s\n", keyvane::ProgramVersion());
        return kExitOk;
    }
    // Also reached by "help" with more than one name after it, as the branch above takes exactly
    // one.
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        PrintHelp(stdout);
        return kExitOk;
    }
    const Command* command = FindCommand(args[0]);
    if (!command) return Fail(kExitUsage, "unknown command \"" + std::string(args[0]) + "\" (see keyvane-ctl help)");
    // Checked before run, so asking for help needs no keyboard and no valid arguments.
    if (AsksForHelp(Arguments(args).subspan(1))) {
        PrintCommandHelp(*command);
        return kExitOk;
    }
    const int result = command->run(Arguments(args).subspan(1));
    keyvane::SetUi(nullptr);
    return result;
}
