#pragma once
// A desktop of its own for one test: a virtual X display (Xvfb on a display number it picks
// itself), per-user folders of the test's own, and the real programs on it — keyvane-vkbd as a
// process, keyvane, a notification-area host. The test acts as a user would, with xdotool: clicks
// at the controls' places (from Skins/Main.ini and the window's place on the display), key
// presses, the tray icon and its menu; it reads the results from the automation log, the
// settings store and the virtual keyboard's memory. Skips when Xvfb or xdotool is missing.
// Its parts, one file each: desktop_session.cpp (the display, environment, log and settings),
// desktop_programs.cpp, desktop_keyboard.cpp, desktop_windows.cpp, desktop_input.cpp (clicks and
// keys) and desktop_x_server.cpp (what the X server says); keyboard_memory.h reads the dump.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyboard_memory.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane {
struct Placement;
}

namespace keyvane::test {

// A top-level window on the display.
struct DesktopWindow {
    std::string id;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Programs. Each ends with the test (keyvane by "/Kill" first, so that it ends as a user's
    // would).
    ChildProcess& plugKeyboard(const std::vector<std::string>& options = {});
    // Ends the keyboard's process (its memory stays in its state file, root / "kb.json").
    void unplugKeyboard();
    // A keyboard whose memory is the factory's changed by edit (on the dump's JSON), plugged in.
    ChildProcess& plugKeyboard(const std::function<void(std::string& json)>& edit);
    // "keyvane-vkbd ctl" with these words (e.g. {"fault", "latency", "200"}); its exit code.
    int vkbdCtl(const std::vector<std::string>& words);
    ChildProcess& startKeyvane(std::vector<std::string> args = {});
    // Opens the running keyvane's window as a second start of the program does; false when it
    // does not show.
    bool openWindowAgain();
    // The notification area (a small tray host); its icons dock at the display's top right.
    ChildProcess& startNotificationArea();
    // A session bus of the test's own (dbus-daemon); programs started afterwards use it, before
    // it they find no session bus at all.
    void startSessionBus();
    // A window manager that raises a window on a click (openbox).
    void startWindowManager();
    // A compositing manager (xcompmgr): windows are drawn with their alpha.
    void startCompositor();

    // xdotool with these arguments; its standard output.
    std::string xdotool(std::vector<std::string> args);
    std::vector<DesktopWindow> keyvaneWindows();
    // The main window, the tray icon, a window whose title is name; while shown.
    std::optional<DesktopWindow> mainWindow();
    std::optional<DesktopWindow> trayIcon();
    std::optional<DesktopWindow> windowNamed(const std::string& name);

    // A left click in the middle of the main window's control with that id, where Skins/Main.ini
    // places it; false when the window is not shown or the id has no known place.
    bool clickControl(int id);
    // A left click in the middle of the placement key of layout (a file of Skins) in window.
    bool clickPlacement(const DesktopWindow& window, const std::string& layout, const std::string& key);
    void clickAt(int x, int y, int button = 1, int repeat = 1);
    void movePointer(int x, int y);
    // A drag with the left button across the main window's control, from and to fractions of
    // its width, at its middle height.
    bool dragControl(int id, double from, double to);
    // Wheel notches over the main window's control: down (positive) or up (negative).
    bool scrollControl(int id, int notches);
    // Presses a key as a person does: down, a pause, up.
    void pressKey(const std::string& keysym, int holdMs = 120);
    // Clicks a key or G button of the main window; the composite key dialog that opens for its slot.
    std::optional<DesktopWindow> openKeyEditor(int button, int slot);
    // Waits until window is no longer on the display.
    bool waitUntilClosed(const DesktopWindow& window);
    // Types text into the focused window, as a person would.
    void typeText(const std::string& text);
    // The first window of keyvane other than the main window and the tray icon (a message box,
    // a file dialog, a menu) that satisfies accept, waited for.
    std::optional<DesktopWindow> waitForDialog(const std::function<bool(const DesktopWindow&)>& accept =
                                                   [](const DesktopWindow&) { return true; },
                                               int timeoutMs = 10000);
    void doubleClickTrayIcon();
    // Opens the tray menu and types keys into it ("Down", "Right", "Return").
    void trayMenu(const std::vector<std::string>& keys);
    // Key presses to the focused window of keyvane.
    void pressKeys(const DesktopWindow& window, const std::vector<std::string>& keys);

    // Whether a client of the display holds a keyboard grab (asked by trying one); nullopt when
    // the test cannot ask.
    std::optional<bool> keyboardGrabbed() const;
    // Whether an X selection ("WM_S0", "_NET_SYSTEM_TRAY_S0") has an owner; nullopt when the test
    // cannot ask.
    std::optional<bool> selectionOwned(const std::string& selection) const;
    // The windows from the bottom to the top, as the window manager says, or as the X server has
    // them without one (decimal ids, as xdotool gives them); empty when the test cannot ask.
    std::vector<std::string> stackingOrder() const;
    // The colour (0xRRGGBB) the screen shows at (x, y), and a window's depth in bits (32: it has
    // alpha); nullopt when the test cannot ask.
    std::optional<uint32_t> screenPixel(int x, int y) const;
    std::optional<int> windowDepth(const std::string& id) const;
    // Runs action and waits until a property of the root window changes (the window manager's
    // "_NET_ACTIVE_WINDOW" after a click: it has handled the click); false when it does not.
    bool rootPropertyChanges(const std::string& property, const std::function<void()>& action) const;

    // The automation log; waitForLog waits for a whole line to be there (times times).
    std::string log() const;
    bool waitForLog(const std::string& line, int timeoutMs = 10000, int times = 1) const;
    int logCount(const std::string& line) const;
    // The virtual keyboard's memory as JSON ("keyvane-vkbd ctl dump").
    std::string vkbdMemory();
    KeyboardMemory keyboard();
    // Polls the keyboard's memory until accept holds; the last memory read.
    KeyboardMemory waitForKeyboard(const std::function<bool(const KeyboardMemory&)>& accept, int timeoutMs = 10000);
    // The settings store's file as text.
    std::string settings() const;
    // The English or Polish text of a language key.
    static std::string languageText(const std::string& key, bool polish = false);

    std::vector<std::string> env() const;
    // "NAME=value" entries that replace or add to env()'s (a desktop the test stands for).
    std::vector<std::string> extraEnv;
    // Message boxes wait for a real answer on the desktop instead of being answered at once.
    bool realMessageBoxes = false;

    static const std::string kProgramDir;
    TempFolder root;
    std::string display;
    std::string busAddress;  // the session bus's, once started

    // A keyboard plugged in and keyvane started with its window shown and the keyboard's profile
    // read, as a user finds it after plugging in and starting the program.
    void startWithKeyboard();

private:
    std::vector<std::string> sessionEnv() const;
    // Starts argv until it owns the display's selection (a window or compositing manager).
    bool startOwnerOf(const std::string& selection, std::unique_ptr<ChildProcess>& process,
                      const std::vector<std::string>& argv);

    // The main window and where the skin places the control with that id in it.
    std::optional<std::pair<DesktopWindow, Placement>> placeOfControl(int id);

    std::unique_ptr<ScopedEnv> displayEnv_;
    std::unique_ptr<ChildProcess> xserver_;
    std::unique_ptr<ChildProcess> keyboard_;
    std::unique_ptr<ChildProcess> keyvane_;
    std::unique_ptr<ChildProcess> tray_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace keyvane::test
