#pragma once
// The per-user settings store, standing where the registry keys "Software\Pellmark" and the
// framework's per-user settings root "Keyvane_Orlund" stood. Values live under a key (a
// backslash path such as "Software\Pellmark") and a name, and each knows its type, DWORD or
// string, so that "absent or not a DWORD" can be told as the registry tells it. Key and value
// names are compared without regard to ASCII case, as registry names are.
//
// The store is one file, UserConfigFolder()/settings.ini: one section per key, one line per
// value, "name=dword:0x00000409" or "name=sz:\"text\"" (the text escaped, so any value, even
// one with line breaks, reads back as written). Every write replaces the file atomically, and
// calls from several threads are serialised.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace keyvane {

// The program's own key and its language value (a DWORD).
inline constexpr std::string_view kPellmarkKey = "Software\\Pellmark";
inline constexpr std::string_view kLanguageIdValue = "dwLanguageId";
// The framework's settings root and the section the profile settings and the recorder's
// delay option live in.
inline constexpr std::string_view kSettingsRoot = "Keyvane_Orlund";
inline constexpr std::string_view kProfilesKey = "Keyvane_Orlund\\PROFILES";

// The file behind the store.
std::filesystem::path SettingsFile();

// nullopt when the value is absent or of another type.
std::optional<uint32_t> ReadDword(std::string_view key, std::string_view name);
std::optional<std::string> ReadString(std::string_view key, std::string_view name);

// Set the value (replacing one of any type). False when the store cannot be written.
bool WriteDword(std::string_view key, std::string_view name, uint32_t value);
bool WriteString(std::string_view key, std::string_view name, std::string_view value);

}  // namespace keyvane
