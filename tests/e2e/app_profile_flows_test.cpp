// Profiles by the application in front, end to end: rules added with keyvane-ctl apps, the real
// keyvane and keyvane-vkbd on a virtual display, and the test standing for the window manager:
// it makes windows of chosen WM_CLASS and names the active one in the root window's
// _NET_ACTIVE_WINDOW. The keyboard's active profile is read from the virtual keyboard.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop_session.h"

#ifdef KEYVANE_E2E_HAS_XCB
#include "support/x11_window_manager.h"
#include "ui/control_ids/main.h"
#endif

namespace keyvane::test {

using namespace main_ids;
namespace {

#ifdef KEYVANE_E2E_HAS_XCB

class AppProfileFlows : public DesktopSession {
protected:
    void SetUp() override {
        DesktopSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        wm_ = std::make_unique<X11WindowManager>(display);
        ASSERT_TRUE(wm_->ready());
    }
    void TearDown() override {
        wm_.reset();
        DesktopSession::TearDown();
    }

    // keyvane-ctl with these words, in the session's environment; its exit code.
    int ctl(std::vector<std::string> words) {
        words.insert(words.begin(), kProgramDir + "/keyvane-ctl");
        return ChildProcess(words, env()).wait().value_or(-1);
    }
    // A window with WM_CLASS "klass\0klass\0", as an application makes it.
    xcb_window_t window(const std::string& klass) { return wm_->window(klass, klass); }
    // What a window manager does when window comes to the front.
    void activate(xcb_window_t w) { wm_->activate(w); }
    int waitForProfile(int profile) {
        return waitForKeyboard([&](const KeyboardMemory& m) { return m.activeProfile() == profile; }, 20000)
            .activeProfile();
    }

    std::unique_ptr<X11WindowManager> wm_;
};

TEST_F(AppProfileFlows, TheWindowInFrontPicksTheProfileAndRuleChangesCountAtOnce) {
    ASSERT_EQ(ctl({"apps", "add", "steam_app_570", "3"}), 0);
    ASSERT_EQ(ctl({"apps", "add", "Firefox", "2"}), 0);
    ASSERT_EQ(ctl({"apps", "default", "1"}), 0);
    startWithKeyboard();
    ASSERT_TRUE(waitForLog("focus watcher X11 (_NET_ACTIVE_WINDOW on " + display + ")")) << log();
    const xcb_window_t game = window("steam_app_570"), browser = window("firefox"), term = window("XTerm");

    activate(game);
    EXPECT_EQ(waitForProfile(2), 2) << log();
    activate(browser);  // the class is compared without regard to case
    EXPECT_EQ(waitForProfile(1), 1) << log();
    // Keyvane's own window changes nothing: that is where the user edits the profiles.
    activate(static_cast<xcb_window_t>(std::stoul(mainWindow().value().id)));
    ASSERT_TRUE(waitForLog("application profile ignores its own window")) << log();
    EXPECT_EQ(keyboard().activeProfile(), 1);
    activate(term);     // no rule: the default
    EXPECT_EQ(waitForProfile(0), 0) << log();

    // A rule added while the program runs counts for the next change of focus.
    ASSERT_EQ(ctl({"apps", "add", "xterm", "3"}), 0);
    ASSERT_TRUE(waitForLog("application rules 3 on")) << log();
    activate(browser);
    EXPECT_EQ(waitForProfile(1), 1) << log();
    activate(term);
    EXPECT_EQ(waitForProfile(2), 2) << log();

    // Switched off: the profile stays whatever comes to the front.
    ASSERT_EQ(ctl({"apps", "off"}), 0);
    ASSERT_TRUE(waitForLog("application rules 3 off")) << log();
    const int settled = logCount("application profile stays");
    activate(browser);
    ASSERT_TRUE(waitForLog("application profile stays", 10000, settled + 1)) << log();
    EXPECT_EQ(keyboard().activeProfile(), 2);  // the terminal's
    ASSERT_EQ(ctl({"apps", "on"}), 0);  // on again: the window in front counts
    EXPECT_EQ(waitForProfile(1), 1) << log();
}

TEST_F(AppProfileFlows, AnOpenKeyDialogHoldsTheSwitchUntilItCloses) {
    ASSERT_EQ(ctl({"apps", "add", "steam_app_570", "2"}), 0);
    startWithKeyboard();
    const std::optional<DesktopWindow> editor = openKeyEditor(KeyButtonControlId(0x1E), 0x1E);  // the A key
    ASSERT_TRUE(editor) << log();
    activate(window("steam_app_570"));
    ASSERT_TRUE(waitForLog("application profile waits 1")) << log();
    EXPECT_EQ(keyboard().activeProfile(), 0);
    ASSERT_TRUE(clickPlacement(*editor, "Skins/Composite.ini", "CONTROL_CANCEL"));
    ASSERT_TRUE(waitUntilClosed(*editor)) << log();
    EXPECT_EQ(waitForProfile(1), 1) << log();
}

// "Pick a window" in the application profiles dialog, opened from the tray: the next window
// clicked (a real click through XTest) gives its class to the rule being typed, first with no
// window manager, then inside the frame a reparenting window manager puts around it; Escape
// cancels a pick.
TEST_F(AppProfileFlows, PickAWindowGivesTheClassOfTheWindowClicked) {
    startNotificationArea();
    startWithKeyboard();
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    const xcb_window_t target = wm_->shown("PickMe", "Level 3 \u2014 Pick Me", 40, 760, 240, 160);
    ASSERT_TRUE(WaitUntil([&] { return wm_->viewable(target); }));
    // Open, the default profile, the three profiles, Language, About, Switch profiles by
    // application, Application profiles.
    trayMenu({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    const std::string title = languageText("APPS_TITLE");
    ASSERT_TRUE(WaitUntil([&] { return windowNamed(title).has_value(); })) << log();
    // The dialog where it is now: while a window manager frames it, it may be missing from the
    // list of windows for a moment.
    auto dialogNow = [&] {
        std::optional<DesktopWindow> w;
        WaitUntil([&] { return (w = windowNamed(title)).has_value(); });
        return w.value_or(DesktopWindow{});
    };

    auto pick = [&](int times) {
        ASSERT_TRUE(clickPlacement(dialogNow(), "Skins/AppProfiles.ini", "APPS_PICK"));
        ASSERT_TRUE(waitForLog("window pick started", 10000, times)) << log();
        // Where the window is now (a window manager may have framed it).
        std::stringstream shell(xdotool({"getwindowgeometry", "--shell", std::to_string(target)}));
        int x = 0, y = 0;
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
            if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
        }
        clickAt(x + 120, y + 80);
        ASSERT_TRUE(waitForLog("window picked \"PickMe\" \"Level 3 \u2014 Pick Me\"", 10000, times)) << log();
    };
    pick(1);
    ASSERT_TRUE(clickPlacement(dialogNow(), "Skins/AppProfiles.ini", "APPS_ADD"));
    ASSERT_TRUE(waitForLog("application rules 1 on")) << log();
    EXPECT_NE(settings().find("PickMe"), std::string::npos) << settings();

    startWindowManager();
    // Both the window and the dialog in their frames, where clicks reach them.
    const std::string dialogId = dialogNow().id;
    ASSERT_FALSE(dialogId.empty()) << log();
    ASSERT_TRUE(WaitUntil([&] { return wm_->framed(target) && wm_->framed(static_cast<xcb_window_t>(std::stoul(dialogId))); }));
    // Out of the middle of the screen, where openbox shows a note about its empty configuration.
    xdotool({"windowmove", "--sync", dialogId, "20", "20"});
    pick(2);
    ASSERT_TRUE(clickPlacement(dialogNow(), "Skins/AppProfiles.ini", "APPS_ADD"));
    ASSERT_TRUE(waitForLog("application rules 2 on")) << log();

    ASSERT_TRUE(clickPlacement(dialogNow(), "Skins/AppProfiles.ini", "APPS_PICK"));
    ASSERT_TRUE(waitForLog("window pick started", 10000, 3)) << log();
    pressKey("Escape");
    ASSERT_TRUE(waitForLog("window pick cancelled")) << log();
    EXPECT_TRUE(windowNamed(title).has_value()) << "Escape ends the pick, not the dialog";
}

#else

TEST(AppProfileFlows, NeedsXcb) {
    GTEST_SKIP() << "the tests need xcb to stand for the window manager";
}

#endif

}  // namespace
}  // namespace keyvane::test
