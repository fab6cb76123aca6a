#pragma once
// Control ids of the profile manager, shared by its screen and the tests.

namespace keyvane::profile_ids {

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kList = 1007;
inline constexpr int kLoad = 1008;
inline constexpr int kAdd = 1010;
inline constexpr int kDelete = 1011;
inline constexpr int kApply = 1012;
inline constexpr int kTest = 1013;

}  // namespace keyvane::profile_ids
