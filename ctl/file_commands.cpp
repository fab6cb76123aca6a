// Commands on profile files: new, validate, show.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "ctl_command.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "platform/file_io.h"
#include "show_format.h"

namespace keyvane::ctl {
namespace {

namespace fs = std::filesystem;

// Exit code and message for a file that validation cannot read, or nothing when it can.
std::optional<int> CheckReadable(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(fs::status(file, ec))) return Fail(kExitUsage, "cannot open " + file.string() + ": no such file");
    if (!fs::is_regular_file(fs::status(file, ec))) return Fail(kExitUsage, "cannot open " + file.string() + ": not a file");
    return std::nullopt;
}

// Validates file for a command: nothing when it is a valid profile file, else the exit code
// (the core has printed the format message where it shows one).
std::optional<int> Validate(const fs::path& file) {
    if (auto failed = CheckReadable(file)) return failed;
    switch (ValidateProfileFile(file)) {
        case 1: return std::nullopt;
        case -2: return Fail(kExitUsage, "cannot open " + file.string());
        case -3: return Fail(kExitUsage, "out of memory reading " + file.string());
        default: break;
    }
    std::error_code ec;
    const auto length = fs::file_size(file, ec);
    if (!ec && length < kImageBytes)
        return Fail(kExitFailed, file.string() + ": too short for a profile file (" + std::to_string(length) +
                                     " bytes, at least " + std::to_string(kImageBytes) + ")");
    if (!ec && length >= (uint64_t{1} << 32)) return Fail(kExitFailed, file.string() + ": too large for a profile file");
    return kExitFailed;
}

int RunNew(Arguments args);
int RunValidate(Arguments args);
int RunShow(Arguments args);

constexpr Command kCommands[] = {
    {"new", "FILE", "write a new profile file with the default configuration", RunNew},
    {"validate", "FILE", "check a profile file (exit 0 valid, 1 not valid, 2 cannot be read)", RunValidate},
    {"show", "FILE [--json]", "show what a profile file holds", RunShow},
};

int RunNew(Arguments args) {
    if (args.size() != 1) return Misuse(kCommands[0]);
    const fs::path file(args[0]);
    if (!MakeDefaultImage(file)) return Fail(kExitFailed, "cannot write " + file.string());
    return kExitOk;
}

int RunValidate(Arguments args) {
    if (args.size() != 1) return Misuse(kCommands[1]);
    const fs::path file(args[0]);
    if (auto failed = Validate(file)) return *failed;
    std::printf("%s: valid profile file\n", file.c_str());
    return kExitOk;
}

int RunShow(Arguments args) {
    std::optional<fs::path> file;
    bool json = false;
    for (std::string_view arg : args) {
        if (arg == "--json")
            json = true;
        else if (!file && !arg.starts_with("-"))
            file = fs::path(arg);
        else
            return Misuse(kCommands[2]);
    }
    if (!file) return Misuse(kCommands[2]);
    if (auto failed = Validate(*file)) return *failed;
    const std::optional<std::string> bytes = ReadWholeFile(*file, (uint64_t{1} << 32) - 1);
    if (!bytes) return Fail(kExitUsage, "cannot read " + file->string());
    WorkingConfig config;
    if (DecodeProfileFile(*bytes, config) != 1) return Fail(kExitFailed, file->string() + ": cannot be loaded");
    const std::string out = json ? ShowProfileJson(config, file->string()) : ShowProfileText(config, file->string());
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : Fail(kExitFailed, "cannot write to standard output");
}

}  // namespace

std::span<const Command> FileCommands() { return kCommands; }

}  // namespace keyvane::ctl
