#pragma once
// Control ids of the application profiles dialog, shared by its screen and the tests.

namespace keyvane::app_profiles_ids {

// Close, and the rule list with its Up and Down buttons.
inline constexpr int kClose = 1;
inline constexpr int kList = 1301;
inline constexpr int kUp = 1302;
inline constexpr int kDown = 1303;
// The rule being edited: Add, Change, Remove, Pick a window, the patterns and the profile.
inline constexpr int kAdd = 1304;
inline constexpr int kChange = 1305;
inline constexpr int kRemove = 1306;
inline constexpr int kPick = 1307;
inline constexpr int kAppEdit = 1308;
inline constexpr int kTitleEdit = 1309;
inline constexpr int kProfile = 1310;
// The "no rule matches" profile, the on/off switch and the notes.
inline constexpr int kNoMatch = 1311;
inline constexpr int kSwitch = 1312;
inline constexpr int kWatchNote = 1313;
inline constexpr int kPickNote = 1314;
inline constexpr int kOutsideNote = 1315;

}  // namespace keyvane::app_profiles_ids
