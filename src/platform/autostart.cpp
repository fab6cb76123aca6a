/*
 * Turns start at log-in on and off by writing or removing a desktop entry in the user's autostart
 * folder. The state is read back from that file each time, so changes made to it by other programs
 * are seen.
 */
#include "platform/autostart.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

// One argument of an Exec line: quoted when it holds a reserved character, with the characters
// that stay special inside quotes escaped; then the desktop file's own escaping of "\" and "%".
std::string ExecArgument(std::string_view arg) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    if (arg.find_first_of(reserved) == std::string_view::npos) {
        out = arg;
    } else {
        out = "\"";
        for (char c : arg) {
            // The first of two escaping passes: a$b becomes "a\$b" here, and the loop below
            // doubles the backslash, giving "a\\$b".
            if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    std::string escaped;
    for (char c : out) {
        if (c == '\\') escaped += '\\';
        // A single % would start a field code in an Exec line, so it is doubled even in an
        // argument that needs no quotes.
        if (c == '%') escaped += '%';
        escaped += c;
    }
    return escaped;
}

}  // namespace

fs::path AutostartEntryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // A variable that is set but empty counts as unset.
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/") / ".config";
    }
    return base / "autostart" / (std::string(kDesktopId) + ".desktop");
}

std::string AutostartEntryText(const fs::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Keyvane\n"
           "Comment=Keyboard configurator in the notification area\n"
           "Exec=" +
           ExecArgument(executable.string()) +
           " /Start\n"
           "Icon=" +
           std::string(kDesktopId) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEnabled() {
    const std::optional<std::string> text = ReadWholeFile(AutostartEntryPath(), 1 << 16);
    // A missing or unreadable entry, or one above 64 KiB, counts as off.
    if (!text) return false;
    // The leading newline ties the match to the start of a line, so a commented "#Hidden=true"
    // does not count.
    return text->find("\nHidden=true") == std::string::npos &&
           text->find("\nX-GNOME-Autostart-enabled=false") == std::string::npos;
}

bool SetAutostart(bool on) {
    const fs::path entry = AutostartEntryPath();
    std::error_code ec;
    if (!on) {
        fs::remove(entry, ec);
        // Checking for the file instead of the removal's result makes turning off an absent entry
        // a success.
        return !fs::exists(entry, ec);
    }
    // The error is not examined: if the folder is still missing, the write below fails and reports
    // it.
    fs::create_directories(entry.parent_path(), ec);
    return WriteFileAtomically(entry, AutostartEntryText(ProgramFolder() / "keyvane"));
}

}  // namespace keyvane
