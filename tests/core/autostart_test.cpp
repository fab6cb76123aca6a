/*
 * Checks that autostart is switched on and off through a desktop entry below the configuration
 * folder, and how the program path is written into its Exec line. The first test runs one entry
 * through its whole life, so its steps build on each other.
 */
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

TEST(Autostart, WritesAndRemovesThePerUserEntry) {
    test::TempFolder temp;
    // The test creates neither cfg nor autostart, so SetAutostart has to make the folders itself.
    test::ScopedEnv config{"XDG_CONFIG_HOME", (temp / "cfg").string()};
    test::ScopedEnv program{"KEYVANE_PROGRAM_DIR", "/opt/key vane"};
    const fs::path entry = temp / "cfg" / "autostart" / "org.keyvane.Keyvane.desktop";
    EXPECT_EQ(AutostartEntryPath(), entry);
    EXPECT_FALSE(AutostartEnabled());

    ASSERT_TRUE(SetAutostart(true));
    EXPECT_TRUE(AutostartEnabled());
    const std::string text = test::ReadBytes(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/key vane/keyvane\" /Start\n"), std::string::npos) << text;

    // A desktop's settings may switch the entry off without removing it.
    test::WriteBytes(entry, text + "Hidden=true\n");
    EXPECT_FALSE(AutostartEnabled());

    ASSERT_TRUE(SetAutostart(false));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(SetAutostart(false)) << "removing an absent entry is no failure";
}

// Two readings are undone in turn: the desktop file turns two backslashes into one, then the
// quoted argument turns backslash-dollar into a dollar. A percent sign is doubled because a single
// one starts a field code.
TEST(Autostart, ExecLineQuotesWhatTheDesktopWouldReadOtherwise) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/lib/keyvane/keyvane", "Exec=/usr/lib/keyvane/keyvane /Start\n"},
        {"/home/a b/kv", "Exec=\"/home/a b/kv\" /Start\n"},
        {"/x/$HOME/100%/kv", "Exec=\"/x/\\\\$HOME/100%%/kv\" /Start\n"},
        {"/x/\"q\"/kv", "Exec=\"/x/\\\\\"q\\\\\"/kv\" /Start\n"},
    };
    for (const auto& c : cases) EXPECT_NE(AutostartEntryText(c.path).find(c.exec), std::string::npos) << AutostartEntryText(c.path);
}

}  // namespace
}  // namespace keyvane
