#pragma once
// Where the firmware update dialog looks for the keyboard's updater. Each user puts one into
// $XDG_DATA_HOME/Pellmark/Package; the administrator may put one for every user into the
// program folder's Package/ (/usr/lib/keyvane/Package when installed), which the user cannot
// write to.
#include <filesystem>

namespace keyvane {

// $XDG_DATA_HOME/Pellmark/Package.
std::filesystem::path UserPackageFolder();
// <program folder>/Package.
std::filesystem::path InstalledPackageFolder();

// The user's folder, made when it is missing, unless it holds no program and the installed
// folder holds one: then the installed folder.
std::filesystem::path UpdaterFolder();

}  // namespace keyvane
