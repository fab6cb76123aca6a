// The windows of keyvane on the display, as xdotool lists them: the main window, the tray icon,
// dialogs and menus, found by name or size and waited for.
#include "desktop_session.h"

#include <sstream>

#include "desktop_tools.h"

namespace keyvane::test {

// All calls share one output file under root, so each result is read back as text before the next
// call runs.
std::string DesktopSession::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), *FindProgram("xdotool"));
    const auto out = root / "xdotool.out";
    RunToEnd(args, out);
    return ReadBytes(out);
}

// One search lists the ids of the visible windows, then two more xdotool calls per id fetch its
// name and its geometry. The look-ups below each take a fresh listing, so they see the desktop as
// it is at that moment.
std::vector<DesktopWindow> DesktopSession::keyvaneWindows() {
    std::vector<DesktopWindow> windows;
    std::stringstream ids(xdotool({"search", "--onlyvisible", "--classname", "keyvane"}));
    for (std::string id; std::getline(ids, id);) {
        if (id.empty()) continue;
        DesktopWindow w;
        w.id = id;
        std::string name = xdotool({"getwindowname", id});
        // The name is printed with a line end, which would defeat the exact comparison in
        // windowNamed.
        if (!name.empty() && name.back() == '\n') name.pop_back();
        w.name = name;
        std::stringstream shell(xdotool({"getwindowgeometry", "--shell", id}));
        for (std::string line; std::getline(shell, line);) {
            // A line such as WIDTH=800 splits at position 5: the key is WIDTH and the number is
            // read from position 6 on. Lines without an equals sign are passed over.
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            const int value = std::atoi(line.c_str() + eq + 1);
            if (key == "X") w.x = value;
            if (key == "Y") w.y = value;
            if (key == "WIDTH") w.width = value;
            if (key == "HEIGHT") w.height = value;
        }
        windows.push_back(w);
    }
    return windows;
}

std::optional<DesktopWindow> DesktopSession::mainWindow() {
    // The caption is tried in both languages, so the window is found whichever one the program
    // currently shows.
    for (bool polish : {false, true}) {
        if (auto w = windowNamed(languageText("MAIN_CAPTION", polish))) return w;
    }
    return std::nullopt;
}

std::optional<DesktopWindow> DesktopSession::trayIcon() {
    // The only small window of keyvane: the icon docked in the notification area.
    for (const DesktopWindow& w : keyvaneWindows())
        if (w.width <= 64 && w.height <= 64) return w;
    return std::nullopt;
}

std::optional<DesktopWindow> DesktopSession::windowNamed(const std::string& name) {
    for (const DesktopWindow& w : keyvaneWindows())
        if (w.name == name) return w;
    return std::nullopt;
}

// Compares ids, not names, so a new window with the same title is not taken for the old one. A
// window that is merely hidden counts as closed too, because only visible ones are listed.
bool DesktopSession::waitUntilClosed(const DesktopWindow& window) {
    return WaitUntil([&] {
        for (const DesktopWindow& w : keyvaneWindows())
            if (w.id == window.id) return false;
        return true;
    });
}

std::optional<DesktopWindow> DesktopSession::waitForDialog(const std::function<bool(const DesktopWindow&)>& accept,
                                                           int timeoutMs) {
    // Set by the polling lambda once accept agrees; it stays empty when the time runs out.
    std::optional<DesktopWindow> found;
    WaitUntil(
        [&] {
            const auto main = mainWindow();
            for (const DesktopWindow& w : keyvaneWindows()) {
                // The main window and anything of tray icon size never reach accept: 64 by 64 is
                // skipped, 65 by 20 is offered. While no main window is found, the size alone
                // decides.
                if ((main && w.id == main->id) || (w.width <= 64 && w.height <= 64)) continue;
                if (accept(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        std::chrono::milliseconds(timeoutMs));
    return found;
}

}  // namespace keyvane::test
