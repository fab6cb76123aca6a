// keyvane-ctl's keyboard commands as a process, through libUsbGate.so, against keyvane-vkbd.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ctl_keyboard_fixture.h"
#include "device/key_action_encoding.h"
#include "firmware/memory.h"
#include "firmware/state_file.h"
#include "model/key_table.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "model/profile_file.h"
#include "support/child_process.h"
#include "support/working_config_fixture.h"
#include "support/temp_folder.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

TEST_F(CtlKeyboard, ProfileReadAndWrite) {
    // The fixture points keyvane-ctl at this folder, and the virtual keyboard started below uses
    // the same one.
    MakePrivateFolder(folder / "virtual");
    EXPECT_EQ(ctl({"profile"}).exitCode, 1);  // no keyboard

    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    // Profiles run from 0 to 2. A bad argument exits with 2, whereas the absent keyboard above
    // gave 1.
    EXPECT_EQ(ctl({"profile", "3"}).exitCode, 2);
    EXPECT_EQ(ctl({"profile", "2"}).exitCode, 0);
    // Each ctl call is a process of its own, so the 2 must come from the keyboard and not from
    // memory kept between calls.
    EXPECT_EQ(ctl({"profile"}).out, "2\n");

    const CtlRun info = ctl({"info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("active profile: 2"), std::string::npos);
    EXPECT_NE(info.out.find("macro capacity: 4096 bytes"), std::string::npos);
    EXPECT_NE(info.out.find(" 254"), std::string::npos);

    const std::string file = (folder / "kb.fwc").string();
    EXPECT_EQ(ctl({"read", file}).exitCode, 0);
    EXPECT_EQ(ctl({"validate", file}).exitCode, 0);
    // The commands above have been counted too, so the write is measured as a difference. 1 + 1 +
    // 3 * 6 + 1 gives the 21 expected at least.
    const int before = keyboard.CommandsReceived();
    EXPECT_EQ(ctl({"write", file}).exitCode, 0);
    // Open, one macro memory packet, three tables of six packets, close.
    EXPECT_GE(keyboard.CommandsReceived() - before, 21);
    EXPECT_EQ(ctl({"write", (folder / "missing.fwc").string()}).exitCode, 2);
}

// A keyboard whose macro memory is damaged still yields its key assignments; a write it answers
// but does not keep fails.
TEST_F(CtlKeyboard, DamagedMacrosAreDroppedAndAWriteNotKeptFails) {
    MakePrivateFolder(folder / "virtual");
    vkbd::Memory memory = vkbd::FactoryMemory();
    // Clears position 10 of profile 1, so that there is one assignment to recognise after the
    // damaged macros are dropped.
    SetActionAt(memory.keyActions[1], 10, {0, 0, 0});
    memory.macroMemory[4] = 200;  // 200 macros in a memory that holds at most 100
    // The state file has the keyboard's name, kb, and must be in place before the process starts,
    // as that is when the keyboard takes it up.
    WriteBytes(folder / "virtual" / "kb.json", vkbd::EncodeState(memory));
    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());

    const fs::path file = folder / "kb.fwc";
    const CtlRun read = ctl({"read", file.string()});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_NE(read.err.find("warning"), std::string::npos) << read.err;
    {
        // The working configuration is shared by the whole process and used under this lock. It is
        // reset first, so that what is checked below comes from the file alone.
        std::lock_guard lock(workingLock);
        ResetWorkingConfig();
        ASSERT_EQ(LoadImageFile(file), 1);
        EXPECT_EQ(Working().macros.macroCount(), 0);
        // The keyboard orders its table by position, the file by slot. The built-in default action
        // at position 10 gives the key's code, and the code gives the slot.
        const KeySlot slot = SlotFromCode(CodeFromAction(ActionAt(BuiltInDefaultKeyActions(), 10)));
        EXPECT_EQ(Working().image->entries[EntryIndex(1, slot)].kind, KindDisabled);
    }

    // The fault spoils one write. The first attempt must notice that on its own, and the second,
    // with the fault used up, must succeed with the same file.
    ASSERT_TRUE(keyboard.Ctl({"fault", "corrupt-write", "1"}));
    const CtlRun notKept = ctl({"write", file.string()});
    EXPECT_EQ(notKept.exitCode, 1);
    EXPECT_NE(notKept.err.find("did not keep"), std::string::npos) << notKept.err;
    EXPECT_EQ(ctl({"write", file.string()}).exitCode, 0);
}

// The keyboard's default key table has no Enter: writing a file that reassigns Enter says so,
// and writes the rest.
TEST_F(CtlKeyboard, WriteWarnsOfAssignmentsTheKeyboardCannotHold) {
    // Builds the file in this process, so the test does not depend on the set command.
    WorkingConfig config;
    config.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*config.image);
    config.image->entries[EntryIndex(0, 0x1C)] = {KindKey, 0, 0x1E, 0, 0};  // Enter -> A
    // An assignment that the keyboard can hold, there to show that it brings no warning.
    config.image->entries[EntryIndex(0, 0x1E)] = {KindKey, 0, 0x30, 0, 0};  // A -> B
    std::string bytes;
    ASSERT_TRUE(EncodeProfileFile(config, bytes));
    const fs::path file = folder / "enter.fwc";
    WriteBytes(file, bytes);

    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    const fs::path err = folder / "stderr";
    // The exit code stays 0, since an assignment that has to be left out does not make the write
    // fail.
    EXPECT_EQ(RunToEnd({KEYVANE_CTL, "write", file.string()}, folder / "stdout", err), 0);
    const std::string warnings = ReadBytes(err);
    // Position 0 means that the warning is the first thing on stderr; the line count below then
    // rules out a second one for A.
    EXPECT_EQ(warnings.find("keyvane-ctl: Warning: profile block 0, Enter – reassigned (key: A): "), 0u) << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
}

}  // namespace
}  // namespace keyvane::test
