// keyvane-ctl's keyboard commands as a process, through libUsbGate.so, against keyvane-vkbd.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/profile_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

struct CtlRun {
    int exitCode;
    std::string out;
};

class CtlKeyboard : public ::testing::Test {
protected:
    CtlRun ctl(std::vector<std::string> args) {
        args.insert(args.begin(), KEYVANE_CTL);
        const fs::path out = folder / "stdout";
        const int exitCode = RunToEnd(std::move(args), out);
        return {exitCode, ReadBytes(out)};
    }

    TempFolder folder;
    ScopedEnv backends{"USBGATE_BACKENDS", "virtual"};
    ScopedEnv virtualDir{"USBGATE_VIRTUAL_DIR", (folder / "virtual").string()};
    ScopedEnv dataHome{"XDG_DATA_HOME", folder.path().string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", folder.path().string()};
};

TEST_F(CtlKeyboard, ProfileReadAndWrite) {
    MakePrivateFolder(folder / "virtual");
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

// The keyboard's default key table has no Enter: writing a file that reassigns Enter says so,
// and writes the rest.
TEST_F(CtlKeyboard, WriteWarnsOfAssignmentsTheKeyboardCannotHold) {
    WorkingConfig config;
    config.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*config.image);
    config.image->entries[EntryIndex(0, 0x1C)] = {KindKey, 0, 0x1E, 0, 0};  // Enter -> A
    config.image->entries[EntryIndex(0, 0x1E)] = {KindKey, 0, 0x30, 0, 0};  // A -> B
    std::string bytes;
    ASSERT_TRUE(EncodeProfileFile(config, bytes));
    const fs::path file = folder / "enter.fwc";
    WriteBytes(file, bytes);

    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    const fs::path err = folder / "stderr";
    EXPECT_EQ(RunToEnd({KEYVANE_CTL, "write", file.string()}, folder / "stdout", err), 0);
    const std::string warnings = ReadBytes(err);
    EXPECT_EQ(warnings.find("keyvane-ctl: Warning: profile block 0, Enter – reassigned (key: A): "), 0u) << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
}

}  // namespace
}  // namespace keyvane::test
