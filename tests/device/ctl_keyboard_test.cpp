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
    MakePrivateFolder(folder / "virtual");
    EXPECT_EQ(ctl({"profile"}).exitCode, 1);  // no keyboard

    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    // Profiles are numbered 1-3, as the screens number them.
    EXPECT_EQ(ctl({"profile", "0"}).exitCode, 2);
    EXPECT_EQ(ctl({"profile", "4"}).exitCode, 2);
    EXPECT_EQ(ctl({"profile", "3"}).exitCode, 0);
    EXPECT_EQ(ctl({"profile"}).out, "3\n");

    const CtlRun info = ctl({"info"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("active profile: 3"), std::string::npos);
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
    EXPECT_EQ(warnings.find("keyvane-ctl: Warning: profile 1, Enter – reassigned (key: A): "), 0u) << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
}

}  // namespace
}  // namespace keyvane::test

namespace keyvane::test {
namespace {

// light and profile under answer faults: each run either leaves on the keyboard what it asked for
// or exits non-zero. A write the keyboard does not keep is read back and fails.
TEST_F(CtlKeyboard, LightAndProfileEitherDoWhatTheySayOrFail) {
    MakePrivateFolder(folder / "virtual");
    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    const std::vector<std::vector<std::string>> faults = {
        {"corrupt-write", "1"}, {"duplicate", "1"}, {"duplicate", "5"}, {"command-only", "1000000"}, {"latency", "5"},
    };
    int failed = 0;
    for (const auto& fault : faults) {
        for (int value = 0; value < 3; ++value) {
            SCOPED_TRACE(fault[0] + " " + fault[1] + ", value " + std::to_string(value));
            ASSERT_TRUE(keyboard.Ctl({"fault", "clear"}));
            ASSERT_TRUE(keyboard.Ctl({"fault", fault[0], fault[1]}));
            if (fault[0] == "latency") {
                ASSERT_TRUE(keyboard.Ctl({"fault", "duplicate", "3"}));
            }
            const CtlRun light = ctl({"light", "--profile", "2", "--brightness", std::to_string(value + 1)});
            const CtlRun profile = ctl({"profile", std::to_string(value + 1)});
            ASSERT_TRUE(keyboard.Ctl({"fault", "clear"}));
            if (light.exitCode == 0) {
                EXPECT_NE(ctl({"light", "--profile", "2"}).out.find("brightness: " + std::to_string(value + 1) + "\n"),
                          std::string::npos);
            } else {
                ++failed;
            }
            if (profile.exitCode == 0) {
                EXPECT_EQ(ctl({"profile"}).out, std::to_string(value + 1) + "\n");
            } else {
                ++failed;
            }
        }
    }
    EXPECT_GT(failed, 0) << "a corrupted write went unnoticed";

    ASSERT_TRUE(keyboard.Ctl({"fault", "corrupt-write", "1"}));
    const CtlRun notKept = ctl({"profile", "2"});
    EXPECT_EQ(notKept.exitCode, 1);
    EXPECT_NE(notKept.err.find("did not keep profile 2"), std::string::npos) << notKept.err;
}

// Without --profile, light changes the active profile, and only once it is known.
TEST_F(CtlKeyboard, LightWithoutAKnownActiveProfileChangesNothing) {
    MakePrivateFolder(folder / "virtual");
    vkbd::Memory memory = vkbd::FactoryMemory();
    memory.deviceInfo[10] = 7;  // no profile of the keyboard's three
    WriteBytes(folder / "virtual" / "kb.json", vkbd::EncodeState(memory));
    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    const std::string before = ctl({"light", "--profile", "1"}).out;
    const CtlRun run = ctl({"light", "--brightness", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot read the active profile"), std::string::npos) << run.err;
    EXPECT_EQ(ctl({"light", "--profile", "1"}).out, before);
}

}  // namespace
}  // namespace keyvane::test
