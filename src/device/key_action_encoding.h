#pragma once
// From the configuration image to the keyboard's key action tables: what each position of a
// table is sent as, from the key entry that belongs to it.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "device/default_key_actions.h"
#include "model/config_image.h"
#include "model/key_conversions.h"

namespace keyvane {

// Position of the macro with an id in the macro table (0 when none has it).
using MacroPositionLookup = std::function<uint16_t(uint32_t id)>;

KeyAction ActionAt(const KeyActionTable& table, size_t position);
void SetActionAt(KeyActionTable& table, size_t position, KeyAction action);

// The action a key entry is sent as; defaultAction is the position's default action.
KeyAction KeyActionOfEntry(const KeyEntry& entry, KeyAction defaultAction, const MacroPositionLookup& macroPosition);

// The key action table of profile block profile: each position whose default action stands for
// a key gets the encoding of that key's entry; every other position keeps its default action.
KeyActionTable EncodeKeyActionTable(const ConfigImage& image, int profile, const KeyActionTable& defaults,
                                    const MacroPositionLookup& macroPosition);

// The table as the key actions it holds.
std::span<const KeyAction, kKeyMatrixPositions> ActionsOf(const KeyActionTable& table);

// Whether a position of defaults stands for the key of slot: only then can a key action table
// carry that key's assignment to the keyboard.
bool SlotOnKeyboard(const KeyActionTable& defaults, int slot);

// The entries of the on-board profile blocks (0 to 2) that assign something to a key for which
// no position of defaults stands: no key action table carries them, so they never reach the
// keyboard. Entry indices in ascending order.
std::vector<int> EntriesOffKeyboard(const ConfigImage& image, const KeyActionTable& defaults);

}  // namespace keyvane
