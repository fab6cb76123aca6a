// Earlier configurations through keyvane-ctl as a process, against keyvane-vkbd: each write keeps
// the configuration it replaces, history lists the copies, and restore writes one back. And the
// doctor's view of a virtual keyboard.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ctl_keyboard_fixture.h"
#include "model/config_image.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

// The kind of Caps Lock's entry in profile 0 of what the keyboard holds now.
uint16_t CapsLockOnKeyboard(CtlKeyboard& t) {
    const fs::path file = t.folder / "now.fwc";
    EXPECT_EQ(t.ctl({"read", file}).exitCode, 0);
    const std::string bytes = ReadBytes(file);
    KeyEntry e{};
    std::memcpy(&e, bytes.data() + 64 + 16 * 0x3A, sizeof e);
    return e.kind;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(CtlKeyboard, WritesKeepThePreviousConfigurationAndRestoreBringsItBack) {
    MakePrivateFolder(folder / "virtual");
    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    EXPECT_NE(ctl({"history"}).out.find("no earlier configurations"), std::string::npos);
    // The doctor sees the virtual keyboard and the backends the environment leaves on.
    const CtlRun doctor = ctl({"doctor"});
    EXPECT_NE(doctor.out.find("Backends: virtual on, hidapi off"), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find("Virtual keyboards in " + (folder / "virtual").string() + ": kb.sock"), std::string::npos)
        << doctor.out;

    // The profile cache, as the program leaves it after a connection.
    const fs::path cache = folder / "Pellmark" / "$Profile0";
    fs::create_directories(cache.parent_path());
    ASSERT_EQ(ctl({"read", cache}).exitCode, 0);

    const fs::path off = folder / "off.fwc", remapped = folder / "remapped.fwc";
    ASSERT_EQ(ctl({"new", off}).exitCode, 0);
    ASSERT_EQ(ctl({"set", off, "CapsLock=off"}).exitCode, 0);
    ASSERT_EQ(ctl({"new", remapped}).exitCode, 0);
    ASSERT_EQ(ctl({"set", remapped, "CapsLock=A"}).exitCode, 0);

    ASSERT_EQ(ctl({"write", off}).exitCode, 0);
    ASSERT_EQ(ctl({"write", remapped}).exitCode, 0);
    EXPECT_EQ(CapsLockOnKeyboard(*this), KindKey);
    // Writing the same again keeps the current configuration once, never twice.
    EXPECT_EQ(ctl({"write", remapped}).exitCode, 0);
    EXPECT_EQ(ctl({"write", remapped}).exitCode, 0);

    const CtlRun list = ctl({"history"});
    EXPECT_EQ(list.exitCode, 0);
    ASSERT_EQ(Lines(list.out), 3u) << list.out;
    EXPECT_TRUE(list.out.starts_with(" 1  ")) << list.out;

    // Number 2 is the configuration "off" wrote (1 is "remapped" itself).
    ASSERT_EQ(ctl({"history", "restore", "2"}).exitCode, 0);
    EXPECT_EQ(CapsLockOnKeyboard(*this), KindDisabled);
    // What the restore replaced is number 1 already, so no copy is added; it restores in turn.
    EXPECT_EQ(Lines(ctl({"history"}).out), 3u);
    ASSERT_EQ(ctl({"history", "restore", "1"}).exitCode, 0);
    EXPECT_EQ(CapsLockOnKeyboard(*this), KindKey);
    EXPECT_EQ(Lines(ctl({"history"}).out), 4u) << "the restore kept the configuration it replaced";
    EXPECT_EQ(ctl({"history", "restore", "5"}).exitCode, 2);
    EXPECT_EQ(ctl({"history", "restore", "x"}).exitCode, 2);
}

// When the configuration about to be replaced cannot be kept (history is a named pipe here, as
// it would be a full disk), write leaves the keyboard as it is unless --force says otherwise.
TEST_F(CtlKeyboard, WriteWithoutAHistoryCopyRefusesUnlessForced) {
    MakePrivateFolder(folder / "virtual");
    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    const fs::path cache = folder / "Pellmark" / "$Profile0";
    fs::create_directories(cache.parent_path());
    ASSERT_EQ(ctl({"read", cache}).exitCode, 0);
    ASSERT_EQ(::mkfifo((cache.parent_path() / "history").c_str(), 0600), 0);

    const fs::path off = folder / "off.fwc";
    ASSERT_EQ(ctl({"new", off}).exitCode, 0);
    ASSERT_EQ(ctl({"set", off, "CapsLock=off"}).exitCode, 0);
    const CtlRun refused = ctl({"write", off});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
    EXPECT_EQ(CapsLockOnKeyboard(*this), KindDefault);
    const CtlRun forced = ctl({"write", "--force", off});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(forced.err.find("warning"), std::string::npos) << forced.err;
    EXPECT_EQ(CapsLockOnKeyboard(*this), KindDisabled);
}

}  // namespace
}  // namespace keyvane::test
