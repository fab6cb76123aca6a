// Programs that share one keyboard take turns on it: two keyvane-ctl writes and a read at once,
// against one keyvane-vkbd, each see or leave one whole configuration.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ctl_keyboard_fixture.h"
#include "model/profile_file.h"
#include "upload_fixture.h"
#include "vkbd_process.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

// A configuration of its own for each variant: macros of different lengths and numbers in the
// macro memory, and twenty keys of every profile playing them or doing nothing.
std::string ConfigurationFile(int variant) {
    std::lock_guard lock(workingLock);
    ResetWorkingConfig();
    std::vector<MacroRecord> macros;
    for (int m = 0; m <= variant; ++m) macros.push_back(Macro(static_cast<uint16_t>(4 + m), u"macro", 4 + 6 * variant));
    ReplaceMacroTable(macros);
    for (int p = 0; p < 3; ++p)
        for (size_t k = 20; k < 40; ++k)
            Working().image->entries[EntryIndex(p, SlotFromCode(CodeFromAction(ActionAt(BuiltInDefaultKeyActions(), k))))] =
                variant ? KeyEntry{KindDisabled, 0, 0, 0, 0} : KeyEntry{KindPlayMacro, 0, 4, 0, 0};
    std::string bytes;
    EXPECT_TRUE(EncodeProfileFile(Working(), bytes));
    ResetWorkingConfig();
    return bytes;
}

TEST_F(CtlKeyboard, TwoWritersAndAReaderAtOnceEachSeeOneWholeConfiguration) {
    MakePrivateFolder(folder / "virtual");
    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    // Each answer a little late, so that the commands overlap for many packets.
    ASSERT_TRUE(keyboard.Ctl({"fault", "latency", "2"}));

    const fs::path files[2] = {folder / "a.fwc", folder / "b.fwc"};
    std::string onKeyboard[2];  // what a read gives once each file is on the keyboard
    for (int v = 0; v < 2; ++v) {
        WriteBytes(files[v], ConfigurationFile(v));
        ASSERT_EQ(ctl({"write", files[v].string()}).exitCode, 0);
        const fs::path read = folder / ("read" + std::to_string(v) + ".fwc");
        ASSERT_EQ(ctl({"read", read.string()}).exitCode, 0);
        onKeyboard[v] = ReadBytes(read);
    }
    ASSERT_NE(onKeyboard[0], onKeyboard[1]);
    const auto whole = [&](const std::string& bytes) { return bytes == onKeyboard[0] || bytes == onKeyboard[1]; };

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path read = folder / "parallel-read.fwc";
        int results[3] = {-1, -1, -1};
        std::vector<std::thread> runs;
        for (int v = 0; v < 2; ++v)
            runs.emplace_back([&, v] {
                results[v] = RunToEnd({KEYVANE_CTL, "write", files[v].string()}, folder / ("out" + std::to_string(v)),
                                      folder / ("err" + std::to_string(v)));
            });
        runs.emplace_back([&] { results[2] = RunToEnd({KEYVANE_CTL, "read", read.string()}, folder / "out2", folder / "err2"); });
        for (std::thread& t : runs) t.join();
        for (int r = 0; r < 3; ++r) EXPECT_EQ(results[r], 0) << ReadBytes(folder / ("err" + std::to_string(r)));
        EXPECT_TRUE(whole(ReadBytes(read))) << "the read copied neither configuration";
        const fs::path after = folder / "after.fwc";
        ASSERT_EQ(ctl({"read", after.string()}).exitCode, 0);
        EXPECT_TRUE(whole(ReadBytes(after))) << "the keyboard holds a mix of the two files";
    }

    // With --no-wait a command fails at once while another one holds the keyboard.
    ASSERT_TRUE(keyboard.Ctl({"fault", "latency", "30"}));
    std::thread writer([&] { RunToEnd({KEYVANE_CTL, "write", files[0].string()}, folder / "out0", folder / "err0"); });
    const bool refused =
        WaitUntil([&] { return ctl({"--no-wait", "profile"}).exitCode != 0; }, std::chrono::seconds(30));
    writer.join();
    EXPECT_TRUE(refused);
    EXPECT_NE(ReadBytes(folder / "stderr").find("another program is using the keyboard"), std::string::npos);
    EXPECT_EQ(ctl({"--no-wait", "profile"}).exitCode, 0);
}

}  // namespace
}  // namespace keyvane::test
