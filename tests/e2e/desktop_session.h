#pragma once
// A desktop of its own for one test: a virtual X display (Xvfb on a display number it picks
// itself), per-user folders of the test's own, and the real programs on it — keyvane-vkbd as a
// process, keyvane, a notification-area host. The test acts as a user would, with xdotool: clicks
// at the controls' places (from Skins/Main.ini and the window's place on the display), key
// presses, the tray icon and its menu; it reads the results from the automation log, the
// settings store and the virtual keyboard's memory. Skips when Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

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
    ChildProcess& plugKeyboard();
    ChildProcess& startKeyvane(std::vector<std::string> args = {});
    // The notification area (a small tray host); its icons dock at the display's top right.
    ChildProcess& startNotificationArea();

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
    void doubleClickTrayIcon();
    // Opens the tray menu and types keys into it ("Down", "Right", "Return").
    void trayMenu(const std::vector<std::string>& keys);
    // Key presses to the focused window of keyvane.
    void pressKeys(const DesktopWindow& window, const std::vector<std::string>& keys);

    // The automation log; waitForLog waits for a whole line.
    std::string log() const;
    bool waitForLog(const std::string& line, int timeoutMs = 10000) const;
    // The virtual keyboard's memory as JSON ("keyvane-vkbd ctl dump").
    std::string vkbdMemory();
    // The settings store's file as text.
    std::string settings() const;
    // The English or Polish text of a language key.
    static std::string languageText(const std::string& key, bool polish = false);

    std::vector<std::string> env() const;

    static const std::string kProgramDir;
    TempFolder root;
    std::string display;

private:
    std::unique_ptr<ScopedEnv> displayEnv_;
    std::unique_ptr<ChildProcess> xserver_;
    std::unique_ptr<ChildProcess> keyboard_;
    std::unique_ptr<ChildProcess> keyvane_;
    std::unique_ptr<ChildProcess> tray_;
};

}  // namespace keyvane::test
