#pragma once
// A keyvane-ctl command and the command groups. A group is one source file that defines its
// function below; main.cpp lists the groups, so adding one is one line there.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace keyvane::ctl {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command ran and the answer is no (or it failed)
inline constexpr int kExitUsage = 2;   // misuse, or a file that cannot be opened

using Arguments = std::span<const std::string_view>;

struct Command {
    std::string_view name;
    std::string_view usage;  // the arguments, as shown in the help
    std::string_view summary;
    int (*run)(Arguments args);  // args: what follows the command name
    std::string_view details = {};  // more lines for "keyvane-ctl COMMAND --help"
};

using CommandGroup = std::span<const Command> (*)();

// Profile files: new, validate, show (file_commands.cpp).
std::span<const Command> FileCommands();
// The keyboard: info, read, write, profile (keyboard_commands.cpp).
std::span<const Command> KeyboardCommands();
// The keyboard's lighting: light (light_command.cpp).
std::span<const Command> LightCommands();

// Earlier configurations: history (history_commands.cpp).
std::span<const Command> HistoryCommands();
// Access to the keyboard: doctor (doctor.cpp).
std::span<const Command> DoctorCommands();
// Configuration as code: export, import, set (json_commands.cpp).
std::span<const Command> JsonCommands();
// Profiles by the application in front: apps (apps_command.cpp).
std::span<const Command> AppsCommands();

// The command of that name in any group; nullptr when none.
const Command* FindCommand(std::string_view name);

// Prints "keyvane-ctl: message" to standard error and returns exitCode.
int Fail(int exitCode, std::string_view message);
// Nothing when file opens as a regular file for reading; else the usage exit code after a
// message with the reason (file_commands.cpp).
std::optional<int> CheckOpens(const std::filesystem::path& file);

// Fail after a write of file that failed: "cannot write FILE: " and the system's reason (errno).
int FailWrite(const std::filesystem::path& file);

// Prints "keyvane-ctl: message" to standard error.
void Warn(std::string_view message);
// Prints the usage line of command to standard error and returns kExitUsage.
int Misuse(const Command& command);

}  // namespace keyvane::ctl
