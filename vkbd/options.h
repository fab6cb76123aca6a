#pragma once
// The command line of keyvane-vkbd.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace keyvane::vkbd {

inline constexpr const char* kDefaultName = "vkbd0";

struct Options {
    std::string name = kDefaultName;
    std::filesystem::path folder;     // where the sockets live
    std::filesystem::path stateFile;  // <folder>/<name>.json unless given
    std::filesystem::path traceFile;  // empty: no trace
    bool gKeyPositions = false;  // the default table gives the G keys positions
    bool help = false;
    bool version = false;  // --version: print the version and exit
    bool control = false;  // "ctl": drive a running keyboard
    std::vector<std::string> controlWords;
};

// Parses the arguments (without the program name). Nothing, with the reason in error, when they
// are wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

// The virtual keyboards' folder: $USBGATE_VIRTUAL_DIR, else $XDG_RUNTIME_DIR/keyvane-vkbd.
std::filesystem::path DefaultVirtualFolder();

std::string UsageText();

}  // namespace keyvane::vkbd
