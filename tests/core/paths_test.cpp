#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/temp_folder.h"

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
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "keyvane_core_tests"));
    setenv("KEYVANE_PROGRAM_DIR", "/opt/kv", 1);
    EXPECT_EQ(ProgramFolder(), "/opt/kv");
    unsetenv("KEYVANE_PROGRAM_DIR");
}

// The build tree keeps the data beside the programs; an installation in share/keyvane beside
// lib/keyvane.
TEST(Paths, DataFolderIsBesideTheProgramsOrTheInstalledShareFolder) {
    test::TempFolder temp;
    test::ScopedEnv program{"KEYVANE_PROGRAM_DIR", (temp / "usr/lib/keyvane").string()};
    std::filesystem::create_directories(temp / "usr/lib/keyvane");
    EXPECT_EQ(DataFolder(), temp / "usr/lib/keyvane") << "nothing installed: the program folder";
    std::filesystem::create_directories(temp / "usr/share/keyvane");
    EXPECT_EQ(DataFolder(), temp / "usr/share/keyvane");
    std::ofstream(temp / "usr/lib/keyvane/Lang0409.ini") << "[Text]\n";
    EXPECT_EQ(DataFolder(), temp / "usr/lib/keyvane") << "language files beside the programs: a build tree";
}

}  // namespace
}  // namespace keyvane
