#pragma once
// Where things live. The program folder holds the programs, libUsbGate.so and Package/; it is
// the folder of the running executable. The data folder holds what is the same on every
// machine: Skins/, Icons/, Help/ and the language files. In the build tree both are build/bin;
// an installation has <prefix>/lib/keyvane and <prefix>/share/keyvane. Per-user state follows
// the XDG base directories.
#include <filesystem>

namespace keyvane {

// Folder of the running executable (/proc/self/exe). KEYVANE_PROGRAM_DIR overrides it, so that
// a test binary living elsewhere can point the core at the build's program folder.
std::filesystem::path ProgramFolder();

// The program folder when it holds the language files (the build tree), otherwise
// <prefix>/share/keyvane beside the installed <prefix>/lib/keyvane.
std::filesystem::path DataFolder();

// $XDG_DATA_HOME/Pellmark (default ~/.local/share/Pellmark): the profile cache, wskb.ini.
std::filesystem::path UserDataFolder();
// $XDG_CONFIG_HOME/Pellmark (default ~/.config/Pellmark): the settings store.
std::filesystem::path UserConfigFolder();
// $XDG_RUNTIME_DIR (default /tmp/keyvane-<uid>): sockets of the instance and virtual keyboards.
std::filesystem::path RuntimeFolder();

}  // namespace keyvane
