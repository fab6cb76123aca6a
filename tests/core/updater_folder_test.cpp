/*
 * Checks which folder is chosen for firmware updaters: the one under the user's data folder or the
 * one beside the installed program. Each case builds both places in a fresh temporary folder,
 * points the two environment variables at them and only then asks for the folder.
 */
#include "platform/updater_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

// The content is the same for programs and texts, so only the permissions tell them apart:
// owner_all includes the execute bit, while the README gets read and write alone.
void PutFile(const fs::path& file, fs::perms perms) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    fs::permissions(file, perms);
}

// The user's folder comes first, is made on demand, and gives way to the installed folder only
// when that one holds a program and the user's holds none.
TEST(UpdaterFolder, TheUsersOwnFolderFirstThenTheInstalledOne) {
    struct Case {
        const char* name;
        bool userProgram, userText, installedProgram;
        bool expectInstalled;
    };
    const Case cases[] = {
        {"nothing anywhere", false, false, false, false},
        {"only the installed folder has one", false, false, true, true},
        {"a text file is no updater", false, true, true, true},
        {"the user's own wins", true, false, true, false},
        {"only the user's", true, false, false, false},
    };
    for (const Case& c : cases) {
        test::TempFolder temp;
        test::ScopedEnv data{"XDG_DATA_HOME", (temp / "data").string()};
        test::ScopedEnv program{"KEYVANE_PROGRAM_DIR", (temp / "lib").string()};
        // The installed folder exists in every case, so its mere presence must not be enough to
        // choose it.
        fs::create_directories(temp / "lib/Package");
        if (c.userProgram) PutFile(temp / "data/Pellmark/Package/update.bin", fs::perms::owner_all);
        if (c.userText) PutFile(temp / "data/Pellmark/Package/README", fs::perms::owner_read | fs::perms::owner_write);
        if (c.installedProgram) PutFile(temp / "lib/Package/update.bin", fs::perms::owner_all);

        EXPECT_EQ(UpdaterFolder(), c.expectInstalled ? temp / "lib/Package" : temp / "data/Pellmark/Package") << c.name;
        // Must follow the call above: where the case put no file in the user's folder, only
        // UpdaterFolder can have made it.
        EXPECT_TRUE(fs::is_directory(temp / "data/Pellmark/Package")) << c.name << ": the user's folder is made";
    }
}

}  // namespace
}  // namespace keyvane
