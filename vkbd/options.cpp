/*
 * Turns the command line into an Options value or an error text, and holds the help text. The
 * arguments are read once from left to right; the name check and the defaults built from other
 * options wait until that pass is over, so --name, --dir and --state may come in any order. The
 * name is checked before a default file name is made from it. A request for help or the version
 * skips these last steps.
 */
#include "options.h"

#include <cstdlib>

#include "platform/paths.h"

namespace keyvane::vkbd {

namespace {

// A name becomes part of file names in a shared folder: keep it to a plain, short word.
bool IsValidName(const std::string& name) {
    // "." and ".." consist of allowed characters and would pass the loop below, so they are
    // refused by name here.
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (char c : name) {
        // With '/' left out, a name cannot lead out of the folder it is joined to. Bytes beyond
        // ASCII, such as those of an accented letter in UTF-8, are refused too.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path DefaultVirtualFolder() {
    const char* forced = std::getenv("USBGATE_VIRTUAL_DIR");
    // A variable that is set but empty counts as not set.
    if (forced && *forced) return forced;
    return RuntimeFolder() / "keyvane-vkbd";
}

// Expects the arguments without the program's name. On failure the result is empty and error holds
// the reason; an option given twice keeps its last value.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    bool folderGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            // Returned at once, so later arguments are not looked at and the folder and state file
            // get no defaults: the caller must act on help and version before using the paths. A
            // mistake earlier on the line still wins.
            return options;
        }
        if (argument == "--version") {
            options.version = true;
            return options;
        }
        if (argument == "--g-keys") {
            options.gKeyPositions = true;
            continue;
        }
        if (argument == "ctl") {
            options.control = true;
            // Everything after "ctl" belongs to the command, even words that look like options:
            // "--name a ctl fault lose 3" gives the words fault, lose and 3 for keyboard a. The
            // break, unlike a return, still leads through the name check and the defaults below.
            options.controlWords.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        arguments.end());
            if (options.controlWords.empty()) {
                error = "ctl needs a command";
                return std::nullopt;
            }
            break;
        }
        if (argument != "--name" && argument != "--dir" && argument != "--state" && argument != "--trace") {
            error = "unknown argument \"" + argument + "\"";
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, but an empty one is
        // refused, as an empty state path means "not given" further down.
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = argument + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        if (argument == "--name") {
            options.name = value;
        } else if (argument == "--dir") {
            options.folder = value;
            folderGiven = true;
        } else if (argument == "--state") {
            options.stateFile = value;
        } else {
            options.traceFile = value;
        }
    }
    if (!IsValidName(options.name)) {
        error = "the name \"" + options.name + "\" must be 1 to 64 letters, digits, '-', '_' or '.'";
        return std::nullopt;
    }
    if (!folderGiven) options.folder = DefaultVirtualFolder();
    // Needs the final name and folder, so it stays last: "--dir /tmp/x --name a" gives
    // /tmp/x/a.json. A path given with --state is kept as it is, not joined to the folder.
    if (options.stateFile.empty()) options.stateFile = options.folder / (options.name + ".json");
    return options;
}

// Written by hand beside the code it describes: a new option in ParseOptions or a new command in
// KeyboardServer::Control needs its line here as well.
std::string UsageText() {
    return "Usage:\n"
           "  keyvane-vkbd [--name NAME] [--dir DIR] [--state FILE] [--trace FILE] [--g-keys]\n"
           "      Runs a virtual keyboard in the foreground; it is plugged in while it runs.\n"
           "      --g-keys: its default key table gives the 18 G keys positions of their own.\n"
           "      NAME defaults to \"vkbd0\"; DIR to $USBGATE_VIRTUAL_DIR or $XDG_RUNTIME_DIR/keyvane-vkbd;\n"
           "      FILE (the keyboard's memory between runs) to DIR/NAME.json.\n"
           "  keyvane-vkbd [--name NAME] [--dir DIR] ctl COMMAND...\n"
           "      Drives the running keyboard NAME:\n"
           "        gbank                  press the G-bank key (event 0x02FF)\n"
           "        event CODE             send a consumer event, e.g. 0x0401, 0x1810, 0x1811\n"
           "        unplug | plug          unplug or plug in the keyboard\n"
           "        dump                   print the keyboard's memory (the state file's JSON)\n"
           "        fault lose N           lose the next N answers\n"
           "        fault wrong-command N  give the next N answers a wrong command byte\n"
           "        fault duplicate N      send each of the next N answers twice\n"
           "        fault command-only N   repeat only the command byte in the next N answers\n"
           "                               (length and address zero)\n"
           "        fault busy 0xFF|0xFE N answer the next N commands busy, without carrying them out\n"
           "        fault latency MS       delay every answer by MS milliseconds\n"
           "        fault corrupt-write N  store the first byte of the next N writes of data inverted,\n"
           "                               answering them as usual\n"
           "        fault unplug-after N   unplug after N more reports\n"
           "        fault clear            remove every fault\n"
           "  keyvane-vkbd --help | --version\n"
           "      Prints this help or the version.\n";
}

}  // namespace keyvane::vkbd
