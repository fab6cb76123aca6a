// A desktop without a notification area (plain GNOME, a bare compositor): the window is how the
// program is reached, until a notification area appears.
#include "desktop_session.h"

namespace keyvane::test {
namespace {

using NoTrayFlows = DesktopSession;

TEST_F(NoTrayFlows, TheWindowShowsAtLogInCancelMinimisesItAndATrayLaterBringsTheTrayLifeBack) {
    plugKeyboard();
    startKeyvane({"/Start"});
    ASSERT_TRUE(waitForLog("no tray")) << log();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << "/Start without a tray left no window\n" << log();

    // Cancel twice: minimised both times, told once.
    const std::string told = "box " + languageText("MAIN_NO_TRAY_PROMPT");
    ASSERT_TRUE(clickControl(2));
    ASSERT_TRUE(waitForLog("minimised")) << log();
    EXPECT_EQ(logCount(told), 1) << log();
    ASSERT_TRUE(clickControl(2));
    ASSERT_TRUE(waitForLog("minimised", 10000, 2)) << log();
    EXPECT_EQ(logCount(told), 1) << "said more than once\n" << log();
    EXPECT_FALSE(waitForLog("hidden", 0)) << log();

    // A notification area comes: Cancel puts the window in the tray again.
    startNotificationArea();
    ASSERT_TRUE(waitForLog("tray icon shown")) << log();
    ASSERT_TRUE(clickControl(2));
    EXPECT_TRUE(waitForLog("hidden")) << log();
    EXPECT_TRUE(WaitUntil([&] { return !mainWindow(); })) << log();
}

TEST_F(NoTrayFlows, WithoutAKeyboardTheWindowStillShowsAndStartingAgainOpensIt) {
    startKeyvane();
    ASSERT_TRUE(waitForLog("no tray")) << log();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(clickControl(2));
    ASSERT_TRUE(waitForLog("minimised")) << log();
    // Started again, as the message says: the window comes to the front, no "no keyboard" box.
    ChildProcess({kProgramDir + "/keyvane"}, env()).wait();
    EXPECT_TRUE(waitForLog("shown", 10000, 2)) << log();
    EXPECT_EQ(logCount("box " + languageText("MAIN_NO_DEVICE_PROMPT")), 0) << log();
}

}  // namespace
}  // namespace keyvane::test
