#pragma once
// Control ids of the firmware update dialog, shared by its screen and the tests.

namespace keyvane::update_ids {

inline constexpr int kStatus = 1179;
inline constexpr int kCancelUpdate = 1180;
inline constexpr int kUpdate = 1147;
inline constexpr int kCombo = 1178;
inline constexpr int kOpen = 1181;
inline constexpr int kBackup = 1182;
inline constexpr int kTitle = 1183;

}  // namespace keyvane::update_ids
