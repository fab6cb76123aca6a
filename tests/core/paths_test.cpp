/*
 * Checks that the folder lookups read the environment at call time, so a changed variable shows in
 * the next call.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace keyvane {
namespace {

TEST(Paths, UserFoldersFollowXdgAndFallBackToHome) {
    setenv("HOME", "/home/u", 1);
    setenv("XDG_DATA_HOME", "/x/data", 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDataFolder(), "/x/data/Pellmark");
    EXPECT_EQ(UserConfigFolder(), "/home/u/.config/Pellmark");
    setenv("XDG_DATA_HOME", "", 1);  // empty counts as unset
    EXPECT_EQ(UserDataFolder(), "/home/u/.local/share/Pellmark");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolderUnlessOverridden) {
    unsetenv("KEYVANE_PROGRAM_DIR");
    // Holds only while the test binary itself is named keyvane_core_tests.
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "keyvane_core_tests"));
    setenv("KEYVANE_PROGRAM_DIR", "/opt/kv", 1);
    EXPECT_EQ(ProgramFolder(), "/opt/kv");
    // Variables outlive the test within one process, so the override is removed here.
    unsetenv("KEYVANE_PROGRAM_DIR");
}

}  // namespace
}  // namespace keyvane
