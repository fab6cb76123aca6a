/*
 * Chooses between the user's and the installed package folder by looking for a runnable file
 * directly inside each.
 */
#include "platform/updater_folder.h"

#include <unistd.h>

#include <system_error>

#include "platform/paths.h"

namespace keyvane {

namespace fs = std::filesystem;

namespace {

// An updater is a program: a file this user may run.
bool HoldsProgram(const fs::path& folder) {
    std::error_code ec;
    // A folder that cannot be opened gives an empty iteration, hence false. Directories often pass
    // X_OK too, so the file type is tested first.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && ::access(e.path().c_str(), X_OK) == 0) return true;
    return false;
}

}  // namespace

fs::path UserPackageFolder() { return UserDataFolder() / "Package"; }

fs::path InstalledPackageFolder() { return ProgramFolder() / "Package"; }

fs::path UpdaterFolder() {
    const fs::path own = UserPackageFolder();
    std::error_code ec;
    fs::create_directories(own, ec);
    if (!HoldsProgram(own) && HoldsProgram(InstalledPackageFolder())) return InstalledPackageFolder();
    return own;
}

}  // namespace keyvane
