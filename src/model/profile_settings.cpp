/*
 * Keeps the profile list and two kinds of 0/1 option as strings under kProfilesKey. List rows are
 * numbered from 1, and row 0 holds their count, which decides how far ReadProfileRows looks.
 */
#include "model/profile_settings.h"

#include <cstdio>
#include <optional>

#include "model/decimal_text.h"
#include "platform/settings_store.h"

namespace keyvane {

// Two digits are a minimum: 7 gives "PROFILE07", 123 gives "PROFILE123".
std::string ProfileRowValueName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%02d", "PROFILE", n);
    return name;
}

bool StoreProfileRows(const std::vector<std::string>& paths) {
    bool ok = true;
    // The write stands left of &&, so one failed row does not keep the later ones from being
    // written.
    for (size_t i = 0; i < paths.size(); ++i)
        ok = WriteString(kProfilesKey, ProfileRowValueName(static_cast<int>(i) + 1), paths[i]) && ok;
    // Rows left from a longer list stay in the store, but reading stops at this count.
    return WriteString(kProfilesKey, ProfileRowValueName(0), std::to_string(paths.size())) && ok;
}

std::vector<std::string> ReadProfileRows() {
    const std::string countText = ReadString(kProfilesKey, ProfileRowValueName(0)).value_or("");
    const auto count = static_cast<int>(DecimalUpTo(countText, kMaxStoredProfileRows).value_or(0));
    std::vector<std::string> paths;
    for (int n = 1; n <= count; ++n) {
        std::optional<std::string> path = ReadString(kProfilesKey, ProfileRowValueName(n));
        if (path && !path->empty()) paths.push_back(std::move(*path));
    }
    return paths;
}

int ReadFlip() { return ReadString(kProfilesKey, "Flip").value_or("0") == "1" ? 1 : 0; }

bool WriteFlip(int value) { return WriteString(kProfilesKey, "Flip", value == 1 ? "1" : "0"); }

int ToggleFlip() {
    const int flipped = 1 - ReadFlip();
    WriteFlip(flipped);
    return flipped;
}

int ReadRecordDelays(std::string_view valueName) {
    const std::optional<std::string> stored = ReadString(kProfilesKey, valueName);
    if (!stored) return 0;
    if (*stored == "1") return 1;
    // Repairs an unknown value; the result is 0 even if this write fails.
    if (*stored != "0") WriteRecordDelays(valueName, 0);
    return 0;
}

bool WriteRecordDelays(std::string_view valueName, int value) {
    return WriteString(kProfilesKey, valueName, value == 1 ? "1" : "0");
}

}  // namespace keyvane
