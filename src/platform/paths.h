#pragma once
// Where things live. The program folder holds the programs, libUsbGate.so, Skins/, Help/, the
// language files and Package/; it is the folder of the running executable. Per-user state
// follows the XDG base directories.
#include <filesystem>

namespace keyvane {

// Folder of the running executable (/proc/self/exe). KEYVANE_PROGRAM_DIR overrides it, so that
// a test binary living elsewhere can point the core at the build's program folder.
std::filesystem::path ProgramFolder();

// $XDG_DATA_HOME/Pellmark (default ~/.local/share/Pellmark): the profile cache, wskb.ini.
std::filesystem::path UserDataFolder();
// $XDG_CONFIG_HOME/Pellmark (default ~/.config/Pellmark): the settings store.
std::filesystem::path UserConfigFolder();
// $XDG_RUNTIME_DIR (default /tmp/keyvane-<uid>): sockets of the instance and virtual keyboards.
std::filesystem::path RuntimeFolder();

}  // namespace keyvane
