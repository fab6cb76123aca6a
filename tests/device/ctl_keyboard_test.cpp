// keyvane-ctl's keyboard commands as a process, through libUsbGate.so, against keyvane-vkbd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctl_keyboard_fixture.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

TEST_F(CtlKeyboard, ProfileReadAndWrite) {
    fs::create_directories(folder / "virtual");
    EXPECT_EQ(ctl({"profile"}).exitCode, 1);  // no keyboard

    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    EXPECT_EQ(ctl({"profile", "3"}).exitCode, 2);
    EXPECT_EQ(ctl({"profile", "2"}).exitCode, 0);
    EXPECT_EQ(ctl({"profile"}).out, "2\n");

    const CtlRun info = ctl({"info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("active profile: 2"), std::string::npos);
    EXPECT_NE(info.out.find("macro capacity: 4096 bytes"), std::string::npos);
    EXPECT_NE(info.out.find(" 254"), std::string::npos);

    const std::string file = (folder / "kb.fwc").string();
    EXPECT_EQ(ctl({"read", file}).exitCode, 0);
    EXPECT_EQ(ctl({"validate", file}).exitCode, 0);
    const int before = keyboard.CommandsReceived();
    EXPECT_EQ(ctl({"write", file}).exitCode, 0);
    // Open, one macro memory packet, three tables of six packets, close.
    EXPECT_GE(keyboard.CommandsReceived() - before, 21);
    EXPECT_EQ(ctl({"write", (folder / "missing.fwc").string()}).exitCode, 2);
}

}  // namespace
}  // namespace keyvane::test
