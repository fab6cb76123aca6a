#pragma once
// The "PROFILES" settings: the profile manager's list of profile files and the Flip option.
#include <string>
#include <string_view>
#include <vector>

namespace keyvane {

// The name of row n's value ("PROFILE%02d"); row 0 holds the count of rows.
std::string ProfileRowValueName(int n);

// Stores the profile manager's rows: each full path under PROFILE01, PROFILE02, ... and then the
// number of rows under PROFILE00. False when the store cannot be written.
bool StoreProfileRows(const std::vector<std::string>& paths);

// The most rows read back: far beyond any real list, and a bound on a damaged count.
inline constexpr int kMaxStoredProfileRows = 999;

// The stored rows' paths, PROFILE01 up to the count in PROFILE00. A count that is not a plain
// decimal number reads as 0, one above kMaxStoredProfileRows as that bound; rows that are absent
// or empty are left out.
std::vector<std::string> ReadProfileRows();

// The stored Flip option, 0 or 1 (0 when absent or anything else).
int ReadFlip();
// Stores value as Flip; anything other than 0 or 1 is stored as 0.
bool WriteFlip(int value);
// Flips the stored value and returns the new one.
int ToggleFlip();

// The macro recorder's record-delays option, stored under valueName (a language text), 0 or 1.
// Absent reads as 0; any other stored value reads as 0 and is stored back as "0".
int ReadRecordDelays(std::string_view valueName);
bool WriteRecordDelays(std::string_view valueName, int value);

}  // namespace keyvane
