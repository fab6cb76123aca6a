// keyvane-ctl light as a process, through libUsbGate.so, against a keyvane-vkbd process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

class CtlLight : public ::testing::Test {
protected:
    // Runs "keyvane-ctl light" with the given arguments and waits for it to end. Standard error
    // goes to a file of its own, so it cannot mix with the text that the tests compare.
    CtlRun light(std::vector<std::string> args) {
        args.insert(args.begin(), {KEYVANE_CTL, "light"});
        const fs::path out = folder / "stdout";
        const int exitCode = RunToEnd(std::move(args), out, folder / "stderr");
        return {exitCode, ReadBytes(out)};
    }
    // The line break fixes the end of the line, so "brightness: 1" does not match "brightness:
    // 10". The start is not fixed.
    static bool Has(const std::string& text, const std::string& line) {
        return text.find(line + "\n") != std::string::npos;
    }

    // Must stay the first member: the variables below are initialised from its path, in order of
    // declaration.
    TempFolder folder;
    ScopedEnv backends{"USBGATE_BACKENDS", "virtual"};
    ScopedEnv virtualDir{"USBGATE_VIRTUAL_DIR", (folder / "virtual").string()};
    ScopedEnv dataHome{"XDG_DATA_HOME", folder.path().string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", folder.path().string()};
    ScopedEnv language{"LC_ALL", "en_US.UTF-8"};
};

TEST_F(CtlLight, ShowsAndChangesAProfilesLighting) {
    MakePrivateFolder(folder / "virtual");
    // Before the keyboard process exists the command must fail with 1, the code for a missing
    // device; misuse gives 2 further down.
    EXPECT_EQ(light({}).exitCode, 1) << "no keyboard";

    VkbdProcess keyboard(fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd", folder / "virtual", folder.path(), "kb");
    ASSERT_TRUE(keyboard.running());
    const CtlRun factory = light({});
    ASSERT_EQ(factory.exitCode, 0);
    EXPECT_TRUE(Has(factory.out, "profile: 1"));
    EXPECT_TRUE(Has(factory.out, "effect: 5 (Static)"));
    EXPECT_TRUE(Has(factory.out, "brightness: 3"));
    EXPECT_TRUE(Has(factory.out, "direction: left"));
    EXPECT_TRUE(Has(factory.out, "mask: 00 08 0C 08 00 00 00 00 00 00 00 00 00 00 20 30 20"));

    // Sets all options in one call, for profile 2 only. The key list is split at commas, with or
    // without a blank after them.
    EXPECT_EQ(light({"--profile", "2", "--effect", "254", "--brightness", "1", "--speed", "0", "--direction",
                     "right", "--rate", "2", "--user-mode", "5", "--mask-on", "W, A,Fn"})
                  .exitCode,
              0);
    // The key name is taken in lower case too.
    EXPECT_EQ(light({"--profile", "2", "--mask-off", "a"}).exitCode, 0);
    // A profile without any change option only shows. This is a new process, so what it prints was
    // kept outside the one that made the changes.
    const CtlRun changed = light({"--profile", "2"});
    ASSERT_EQ(changed.exitCode, 0);
    for (const char* line : {"effect: 254 (Custom (per key))", "brightness: 1", "speed: 0", "direction: right",
                             "report rate: 2", "user mode: 5",
                             "mask: 00 00 04 00 00 00 02 00 00 00 00 20 00 00 00 00 00"})
        EXPECT_TRUE(Has(changed.out, line)) << line << "\n" << changed.out;
    EXPECT_NE(changed.out.find("W, "), std::string::npos) << changed.out;
    EXPECT_TRUE(Has(light({}).out, "effect: 5 (Static)")) << "profile 1 keeps its lighting";

    struct Misuse {
        std::vector<std::string> args;
    };
    // Covers values out of range, an option without its value, keys that cannot be masked,
    // profiles on either side of 1 to 3, and an unknown option. The keyboard is still running, so
    // the 2 comes from the arguments.
    for (const Misuse& m : {Misuse{{"--effect", "99"}}, Misuse{{"--rate", "4"}}, Misuse{{"--brightness"}},
                            Misuse{{"--mask-on", "Nope"}}, Misuse{{"--mask-on", "Num Lock"}},
                            Misuse{{"--direction", "up"}}, Misuse{{"--profile", "0"}}, Misuse{{"--profile", "4"}}, Misuse{{"--colour", "1"}}})
        EXPECT_EQ(light(m.args).exitCode, 2) << m.args[0];
    EXPECT_EQ(light({"--help"}).exitCode, 0);
}

}  // namespace
}  // namespace keyvane::test
