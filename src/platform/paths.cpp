#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace keyvane {

namespace fs = std::filesystem;

namespace {

// An empty variable gives the same empty path as an unset one, so callers need one empty() test.
fs::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? fs::path(value) : fs::path();
}

fs::path HomeFolder() {
    fs::path home = FromEnv("HOME");
    return home.empty() ? fs::temp_directory_path() : home;
}

}  // namespace

fs::path ProgramFolder() {
    // Checked before the cached folder on every call, so the override works even after an earlier
    // lookup.
    if (fs::path forced = FromEnv("KEYVANE_PROGRAM_DIR"); !forced.empty()) return forced;
    // The program's own file does not move while it runs; every language lookup asks for it.
    static const fs::path folder = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : exe.parent_path();
    }();
    if (folder.empty()) {
        std::error_code ec;
        return fs::current_path(ec);
    }
    return folder;
}

fs::path DataFolder() {
    const fs::path program = ProgramFolder();
    // Every language lookup asks for it: found once for each program folder (tests change it).
    static std::mutex lock;
    static fs::path foundFor, found;
    std::lock_guard guard(lock);
    if (program == foundFor) return found;
    std::error_code ec;
    // packaging/CMakeLists.txt installs the programs into lib/keyvane, the data into share/keyvane.
    const fs::path installed = (program / ".." / ".." / "share" / "keyvane").lexically_normal();
    const bool besidePrograms = fs::exists(program / "Lang0409.ini", ec) || !fs::is_directory(installed, ec);
    foundFor = program;
    found = besidePrograms ? program : installed;
    return found;
}

fs::path UserDataFolder() {
    fs::path base = FromEnv("XDG_DATA_HOME");
    if (base.empty()) base = HomeFolder() / ".local" / "share";
    return base / "Pellmark";
}

fs::path UserConfigFolder() {
    fs::path base = FromEnv("XDG_CONFIG_HOME");
    if (base.empty()) base = HomeFolder() / ".config";
    return base / "Pellmark";
}

fs::path RuntimeFolder() {
    fs::path base = FromEnv("XDG_RUNTIME_DIR");
    // The user id keeps the folders of different users apart in the shared temporary folder.
    if (base.empty()) base = fs::temp_directory_path() / ("keyvane-" + std::to_string(getuid()));
    return base;
}

}  // namespace keyvane
