#pragma once
// What the main window's key and G buttons show of the working configuration, read for the
// screens under workingLock: whether the key is reassigned (the assigned look), its colour flag
// (the colour pair's second picture while colour selection is on) and its caption, the tooltip,
// which notes an assignment the keyboard's default table has no position for.
#include <optional>
#include <string>
#include <vector>

#include "model/key_captions.h"

namespace keyvane {

struct KeyButtonLook {
    int controlId = 0;  // the button that shows it (the macro button's look is G9's)
    bool assigned = false;
    bool colourFlag = false;
    std::string caption;  // empty when no captions were asked for
};

// The profile block the buttons show: the keyboard's active profile, block 0 before one was read.
int ShownProfile();

// The look of button controlId (a key button, a G button of the bank in force, or the macro
// button, which shows G9) in the shown profile; nothing for any other control. With captions,
// its caption too. With unassigned, the button looks as if its key had its factory action (its
// colour flag stays).
std::optional<KeyButtonLook> KeyButtonLookOf(int controlId, const KeyCaptions* captions = nullptr,
                                             bool unassigned = false);
// The same for several buttons, read in one turn of the lock.
std::vector<KeyButtonLook> KeyButtonLooksOf(const std::vector<int>& controlIds, const KeyCaptions* captions = nullptr,
                                            bool unassigned = false);

}  // namespace keyvane
