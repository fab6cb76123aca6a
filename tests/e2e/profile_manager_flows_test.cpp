// The profile manager on a desktop: opened from the main window's profile-name button, a row
// checked with the mouse and Apply pressed; the virtual keyboard's active profile and the stored
// rows are read back by this test's own code.
#include "desktop_session.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

using ProfileManagerFlows = DesktopSession;

// Byte 10 of the keyboard's device information block (its active profile) in a memory dump.
int ActiveProfileIn(const std::string& memory) {
    const std::string member = "\"deviceInfo\": \"";
    const size_t at = memory.find(member);
    if (at == std::string::npos || at + member.size() + 22 > memory.size()) return -1;
    return std::stoi(memory.substr(at + member.size() + 20, 2), nullptr, 16);
}

TEST_F(ProfileManagerFlows, CheckingARowAndApplyingSwitchesTheKeyboard) {
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(WaitUntil([&] { return mainWindow().has_value(); })) << log();
    ASSERT_TRUE(waitForLog("profile 0")) << log();
    ASSERT_EQ(ActiveProfileIn(vkbdMemory()), 0);

    ASSERT_TRUE(clickControl(kProfileName));
    ASSERT_TRUE(waitForLog("profilemanager")) << log();
    const std::string title = languageText("PROFILE_MANAGER_TITLE");
    ASSERT_TRUE(WaitUntil([&] { return windowNamed(title).has_value(); })) << log();
    const DesktopWindow manager = *windowNamed(title);
    // The check box of the third row ("Profile 3"): the list starts at y 72 of the dialog, under
    // its header; rows are 20 pixels high.
    clickAt(manager.x + 35, manager.y + 140);
    ASSERT_TRUE(clickPlacement(manager, "Skins/Profile.ini", "CONTROL2_APPLY"));
    ASSERT_TRUE(waitForLog("profilemanager applied 2")) << log();
    EXPECT_EQ(ActiveProfileIn(vkbdMemory()), 2);
    EXPECT_NE(settings().find("PROFILE00=sz:\"3\""), std::string::npos) << settings();

    ASSERT_TRUE(clickPlacement(manager, "Skins/Profile.ini", "CONTROL_OK"));
    EXPECT_TRUE(WaitUntil([&] { return !windowNamed(title); }));
}

}  // namespace
}  // namespace keyvane::test
