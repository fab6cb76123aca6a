#pragma once
// Control ids of the About dialog, shared by its screen and the tests.

namespace keyvane::about_ids {

inline constexpr int kOk = 1;
inline constexpr int kHelp = 9;
inline constexpr int kLink = 1124;
inline constexpr int kCopyright = 1205;
inline constexpr int kDescription = 1206;
inline constexpr int kTitle = 1207;

}  // namespace keyvane::about_ids
