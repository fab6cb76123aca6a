#pragma once
// Operations on one profile block of an image that need the key tables: filling a block from
// the keyboard's key action table, and clearing the keys the main window shows.
#include <span>

#include "model/config_image.h"
#include "model/key_conversions.h"

namespace keyvane {

// Number of key positions in a keyboard key action table.
inline constexpr int kKeyActionCount = 108;

// Fills block of image from the keyboard's key actions of one profile and its default actions
// (same order): every position whose action differs from its default gives the entry of the
// default action's key an assignment decoded from the action. Macro ids are keyboard positions
// plus one, the numbering macros read from the keyboard get.
void BlockFromKeyboard(ConfigImage& image, int block, std::span<const KeyAction, kKeyActionCount> keyActions,
                       std::span<const KeyAction, kKeyActionCount> defaultActions);

// Zeroes, in profile's block of the working image, the entries of the 104 key buttons and of the
// nine G keys of bank gBank (0 = A, 1 = B). Strings of cleared entries stay in the pool and are
// ignored from then on. Caller holds workingLock.
void ResetProfileKeys(int profile, int gBank);

}  // namespace keyvane
