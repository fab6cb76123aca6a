#pragma once
// What the screens share about editing: unsaved edits (the main window's Apply is enabled while
// there are any), the colour-selection mode of the key buttons, and whether the dialogs that edit
// or switch profiles (or choose them by application) are open. Any thread may read them; the UI thread writes them.
#include <atomic>

namespace keyvane {

struct EditState {
    // The working configuration holds edits not yet written to the keyboard.
    std::atomic<bool> unsavedChanges{false};
    // 1 while key clicks toggle colour-selection flags instead of editing the key.
    std::atomic<int> colourMode{0};
    // Greater than 0 while the composite key dialog is open.
    std::atomic<int> compositeOpenCount{0};
    // Greater than 0 while the profile manager is open; its Apply holds changes while enabled.
    std::atomic<int> profileManagerOpenCount{0};
    std::atomic<int> profileManagerApplyEnabled{0};
    // Greater than 0 while the application profiles dialog is open.
    std::atomic<int> appProfilesOpenCount{0};
};

EditState& Edits();

// Back to the start-up state (tests).
void ResetEditState();

}  // namespace keyvane
