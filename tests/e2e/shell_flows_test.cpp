// The main window's frame as a user meets it on a desktop: the tray icon, opening the window
// from it, its menu (About, the language), Flip, and the keys that must not close the window.
#include "desktop_session.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

using ShellFlows = DesktopSession;

// Both halves need the window to be gone first: an open one would satisfy the wait for has_value()
// even if the double click did nothing. That is why the test checks for no window at start-up and
// waits for Cancel to finish before the second double click.
TEST_F(ShellFlows, DoubleClickingTheTrayIconOpensTheWindowAgainAndAgain) {
    startNotificationArea();
    plugKeyboard();
    startKeyvane({"/Start"});
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    EXPECT_FALSE(mainWindow()) << "/Start keeps the window in the tray";

    doubleClickTrayIcon();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(clickControl(2));  // Cancel hides it
    ASSERT_TRUE(WaitUntil([&] { return !mainWindow(); })) << log();
    doubleClickTrayIcon();
    EXPECT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
}

TEST_F(ShellFlows, TheTrayIconAppearsWhenTheNotificationAreaStartsLater) {
    startKeyvane();
    // A missing icon can't be waited for, so a fixed pause gives the program time to start with no
    // notification area before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(trayIcon()) << "no notification area yet";
    startNotificationArea();
    EXPECT_TRUE(waitForLog("tray icon shown", 5000)) << log();
    EXPECT_TRUE(WaitUntil([&] { return trayIcon().has_value(); }));
}

TEST_F(ShellFlows, ReturnAndEscapeLeaveTheWindowOpenAndTheKeyboardAlone) {
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    // Dumped only once "profile 0" is logged, so the start-up exchange isn't mistaken for an
    // effect of the keys.
    const std::string memory = vkbdMemory();
    pressKeys(*mainWindow(), {"Return", "Escape", "KP_Enter"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(mainWindow()) << log();
    // "hidden" is what Cancel logs when it puts the window in the tray; a timeout of 0 looks at
    // the log as it stands after the pause.
    EXPECT_FALSE(waitForLog("hidden", 0)) << log();
    EXPECT_EQ(vkbdMemory(), memory);
}

TEST_F(ShellFlows, FlipIsKept) {
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(clickControl(kFlip1));
    EXPECT_TRUE(waitForLog("flip 1")) << log();
    EXPECT_NE(settings().find("Flip=sz:\"1\""), std::string::npos) << settings();
    // Going back to 0 shows that a stored value is replaced, which the first click alone would not
    // prove.
    ASSERT_TRUE(clickControl(kFlip2));
    EXPECT_TRUE(waitForLog("flip 0")) << log();
    EXPECT_NE(settings().find("Flip=sz:\"0\""), std::string::npos) << settings();
}

TEST_F(ShellFlows, AboutOpensFromTheTrayMenuAndCloses) {
    startNotificationArea();
    startKeyvane();
    // The menu is reached through the icon, so the keys can only be sent once it is shown.
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    // Open, the default profile and the three profiles, Language, About.
    trayMenu({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(waitForLog("about")) << log();
    const std::string title = languageText("LANG_ABOUT_TITLE");
    ASSERT_TRUE(WaitUntil([&] { return windowNamed(title).has_value(); }));
    ASSERT_TRUE(clickPlacement(*windowNamed(title), "Skins/About.ini", "CONTROL_OK"));
    EXPECT_TRUE(WaitUntil([&] { return !windowNamed(title); }));
}

TEST_F(ShellFlows, TheTrayMenuSwitchesTheLanguage) {
    startNotificationArea();
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    EXPECT_EQ(mainWindow()->name, languageText("MAIN_CAPTION"));
    // Open, the default profile and the three profiles, Language: its second entry, Polski.
    trayMenu({"Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down", "Return"});
    // The log has the language id in decimal and the settings have it in hexadecimal: 0x415 =
    // 4*256 + 1*16 + 5 = 1045.
    ASSERT_TRUE(waitForLog("language 1045")) << log();
    EXPECT_NE(settings().find("dwLanguageId=dword:0x00000415"), std::string::npos) << settings();
    // The title is polled because it may change on the desktop later than the log line appears.
    EXPECT_TRUE(WaitUntil([&] { return mainWindow() && mainWindow()->name == languageText("MAIN_CAPTION", true); }));
}

}  // namespace
}  // namespace keyvane::test
