#pragma once
// Switching the keyboard to another on-board profile, and the profile menu that offers it.
#include <string>
#include <vector>

#include "device/command_set.h"

namespace keyvane {

class LangTexts;

// Commands of the profile menu: the default item, then one per profile.
inline constexpr int kProfileMenuDefault = 9000;
inline constexpr int kProfileMenuFirst = 9001;
inline constexpr int kProfileMenuLast = 9200;  // end of the command range the main window routes

// Makes index the keyboard's active profile. An index of 3 or more counts as 0; -1 (the menu's
// default item) changes no profile. Refused (0, after a message) while the composite key
// dialog is open. Unsaved edits, or a profile manager whose Apply is enabled, make it ask
// first: the edits are applied or, if the user declines, thrown away. An open profile manager
// then checks the new profile's row and disables its Apply; the main window redraws its keys
// and rebuilds the profile menu; 1.
int SelectProfile(int index);

struct ProfileMenuItem {
    int command = 0;  // 0 for the separator
    std::string text;
};

struct ProfileMenuModel {
    std::vector<ProfileMenuItem> items;
    int checkedPosition = 0;  // item position carrying the check mark
    // The text of the checked item, shown on the main window's profile-name button.
    const std::string& checkedText() const { return items[static_cast<size_t>(checkedPosition)].text; }
};

// The profile menu for activeProfile (kProfileUnknown: none read) in the language of texts: the
// default item, a separator, and an item per keyboard profile named by its profile number (the
// three share one cache file, so its name would not tell them apart).
ProfileMenuModel BuildProfileMenuModel(int activeProfile, const LangTexts& texts);

}  // namespace keyvane
