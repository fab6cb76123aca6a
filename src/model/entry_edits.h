#pragma once
// Edits of key entries from the main window: where a button's key entry and colour flag are,
// writing an assignment without touching the flag, toggling the flag, and throwing away the
// unsaved edits of the working configuration.
#include <cstdint>
#include <optional>

#include "model/config_image.h"

namespace keyvane {

// The macro button edits the last G key (G9) of the bank in force.
inline constexpr int MacroButtonControlId = 1007;

// The key entry a button edits: its slot in a profile block, and the position in the block whose
// entry carries the button's colour flag (key buttons: their KeyButtonMap position; G buttons:
// 0..8 in bank A, 9..17 in bank B).
struct ButtonEntry {
    int slot;
    int flagPosition;
};

// The entry of a key button, a G button (1000-1004 and 1140-1143 are G1..G9) or the macro button
// in G bank gBank (0 A, 1 B); nothing for any other control.
std::optional<ButtonEntry> EntryOfButton(int controlId, int gBank);

// The identifier a G-key entry keeps in aux (0x0301.. bank A, 0x1301.. bank B); 0 for a slot
// that is no G key.
uint16_t GIdentifierOfSlot(int slot);

// Writes an assignment into entry, keeping its colour flag and reserved word.
void WriteEntryAction(KeyEntry& entry, uint16_t kind, uint16_t aux, uint32_t value);

// Toggles the colour flag of entry profile * 512 + position of the working image, under
// workingLock. The new flag (0 or 1); nothing when there is no working image or the index is out
// of range.
std::optional<uint32_t> ToggleColourFlag(int profile, int position);

// Throws the unsaved edits away: the working configuration is reloaded from the profile file of
// profile (a default image when the file cannot be loaded), under workingLock. Nothing for a
// negative profile. 1 when the file was loaded, 0 otherwise.
int DiscardEdits(int profile);

}  // namespace keyvane
