/*
 * Checks how the user, program and data folders are worked out from environment variables and from
 * what lies on disk. Each test sets or clears the variables it depends on before asking, since the
 * environment is shared by the whole process.
 */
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
    // With only this variable cleared, one call below shows the override and the other the
    // fallback to HOME.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserDataFolder(), "/x/data/Pellmark");
    EXPECT_EQ(UserConfigFolder(), "/home/u/.config/Pellmark");
    setenv("XDG_DATA_HOME", "", 1);  // empty counts as unset
    EXPECT_EQ(UserDataFolder(), "/home/u/.local/share/Pellmark");
}

TEST(Paths, ProgramFolderIsTheExecutablesFolderUnlessOverridden) {
    unsetenv("KEYVANE_PROGRAM_DIR");
    // Ties the test to the file name of its own executable, so renaming that breaks it.
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "keyvane_core_tests"));
    setenv("KEYVANE_PROGRAM_DIR", "/opt/kv", 1);
    EXPECT_EQ(ProgramFolder(), "/opt/kv");
    unsetenv("KEYVANE_PROGRAM_DIR");
}

// The build tree keeps the data beside the programs; an installation in share/keyvane beside
// lib/keyvane.
TEST(Paths, DataFolderIsBesideTheProgramsOrTheInstalledShareFolder) {
    namespace fs = std::filesystem;
    test::TempFolder temp;
    auto dataFolderOf = [&](const std::string& root, bool installedData, bool languageBesidePrograms) {
        fs::create_directories(temp / root / "usr/lib/keyvane");
        if (installedData) fs::create_directories(temp / root / "usr/share/keyvane");
        if (languageBesidePrograms) std::ofstream(temp / root / "usr/lib/keyvane/Lang0409.ini") << "[Text]\n";
        // Has to stay alive until DataFolder() has returned, because the answer depends on this
        // variable.
        test::ScopedEnv program{"KEYVANE_PROGRAM_DIR", (temp / root / "usr/lib/keyvane").string()};
        return DataFolder();
    };
    EXPECT_EQ(dataFolderOf("installed", true, false), temp / "installed/usr/share/keyvane");
    EXPECT_EQ(dataFolderOf("nothing", false, false), temp / "nothing/usr/lib/keyvane") << "the program folder";
    // Both candidate folders exist here, and the language file tips the choice.
    EXPECT_EQ(dataFolderOf("build", true, true), temp / "build/usr/lib/keyvane")
        << "language files beside the programs: a build tree";
}

}  // namespace
}  // namespace keyvane
