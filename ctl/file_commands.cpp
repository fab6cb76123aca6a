// Commands on profile files: new, validate, show.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "ctl_command.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "platform/file_io.h"
#include "show_format.h"

namespace keyvane::ctl {
namespace {

namespace fs = std::filesystem;

// The reason a file cannot be opened as the system gives it: a link loop is not a missing file.
int CannotOpen(const fs::path& file, int error) {
    // kNotRegularFile is the one value that gets words of its own; any other error goes to
    // strerror as an errno value.
    return Fail(kExitUsage, "cannot open " + file.string() + ": " +
                                (error == kNotRegularFile ? "not a file" : std::strerror(error)));
}

// Validates file for a command: nothing when it is a valid profile file, else the exit code
// after a message (the core has printed the format message where it shows one).
std::optional<int> Validate(const fs::path& file) {
    // The cases are sorted by how far reading got: a file that did not open gives exit code 2,
    // while a wrong size or bad contents give 1. The size cases print their message here, before
    // the general validation below is asked.
    const ProfileFileRead read = ReadProfileFile(file, false);
    if (read.result == 1) return std::nullopt;
    if (read.error != 0) return CannotOpen(file, read.error);
    if (read.tooLarge)
        return Fail(kExitFailed, file.string() + ": too large for a profile file (at most " +
                                     std::to_string(kMaxProfileFileBytes) + " bytes)");
    if (read.check == ProfileHeaderCheck::TooShort)
        return Fail(kExitFailed, file.string() + ": too short for a profile file (at least " +
                                     std::to_string(kImageBytes) + " bytes)");
    // Validation shows the format message.
    if (ValidateProfileFile(file) == 1) return std::nullopt;
    return kExitFailed;
}

int RunNew(Arguments args);
int RunValidate(Arguments args);
int RunShow(Arguments args);

// The functions below reach their own row by index for Misuse, so a row that is moved or inserted
// needs those indices changed too.
constexpr Command kCommands[] = {
    {"new", "FILE", "write a new profile file with the default configuration", RunNew},
    {"validate", "FILE", "check a profile file (exit 0 valid, 1 not valid, 2 cannot be read)", RunValidate},
    {"show", "FILE [--json]", "show what a profile file holds", RunShow},
};

int RunNew(Arguments args) {
    if (args.size() != 1) return Misuse(kCommands[0]);
    const fs::path file(args[0]);
    if (!MakeDefaultImage(file)) return FailWrite(file);
    return kExitOk;
}

int RunValidate(Arguments args) {
    if (args.size() != 1) return Misuse(kCommands[1]);
    const fs::path file(args[0]);
    // Holds an exit code when validation failed; the message is out by then, so the code is just
    // passed on.
    if (auto failed = Validate(file)) return *failed;
    std::printf("%s: valid profile file\n", file.c_str());
    return kExitOk;
}

// Validates the file, loads it into a WorkingConfig, and formats that as text or JSON. Warnings go
// to standard error, which keeps a JSON document on standard output parseable.
int RunShow(Arguments args) {
    std::optional<fs::path> file;
    bool json = false;
    for (std::string_view arg : args) {
        // The option may stand before or after FILE. A second file or another argument that begins
        // with "-" is misuse, so a file named "-x" has to be given as "./-x".
        if (arg == "--json")
            json = true;
        else if (!file && !arg.starts_with("-"))
            file = fs::path(arg);
        else
            return Misuse(kCommands[2]);
    }
    if (!file) return Misuse(kCommands[2]);
    if (auto failed = Validate(*file)) return *failed;
    WorkingConfig config;
    if (LoadProfileFile(*file, config) != 1) return Fail(kExitFailed, file->string() + ": cannot be loaded");
    // No keyboard session is open here, so the built-in default table is the one to compare with;
    // RunWrite uses the keyboard's own.
    for (const std::string& warning : OffKeyboardWarnings(config, BuiltInDefaultKeyActions())) Warn(warning);
    const std::string out = json ? ShowProfileJson(config, file->string()) : ShowProfileText(config, file->string());
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Standard output is buffered, so an error such as a full disk may not show before the flush.
    // Checking it turns that error into exit code 1.
    return std::fflush(stdout) == 0 ? kExitOk : Fail(kExitFailed, "cannot write to standard output");
}

}  // namespace

// The span points into kCommands, which has static storage and so outlives every caller.
std::span<const Command> FileCommands() { return kCommands; }

// Opens the file and lets it go again without reading. open gives 0 on success, else the error
// that CannotOpen puts into words.
std::optional<int> CheckOpens(const fs::path& file) {
    ReadOnlyFile in;
    if (const int error = in.open(file)) return CannotOpen(file, error);
    return std::nullopt;
}

}  // namespace keyvane::ctl
