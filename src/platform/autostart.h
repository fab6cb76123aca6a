#pragma once
// Start at log-in: the per-user XDG autostart entry that starts the program in the tray
// ("keyvane /Start") when the user logs in.
#include <filesystem>
#include <string>

namespace keyvane {

// The desktop id of the program: its desktop entry, icons and metainfo carry this name.
inline constexpr const char* kDesktopId = "org.keyvane.Keyvane";

// $XDG_CONFIG_HOME/autostart/org.keyvane.Keyvane.desktop (default ~/.config/autostart/...).
std::filesystem::path AutostartEntryPath();

// The entry's text for the program at executable.
std::string AutostartEntryText(const std::filesystem::path& executable);

// True when the entry is present and not hidden (a desktop's settings may hide it).
bool AutostartEnabled();

// Writes the entry (running the keyvane of the program folder) or removes it. True when the
// entry is then as asked.
bool SetAutostart(bool on);

}  // namespace keyvane
