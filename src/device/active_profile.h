#pragma once
// The keyboard's active on-board profile and macro capacity, cached in the device state
// (kProfileUnknown and 0: none read yet, or the keyboard went away since).
#include <cstdint>
#include <optional>

#include "device/device_state.h"

namespace keyvane {

// The cached index, or else the one read from the keyboard's device information block (and
// cached); kProfileUnknown when it cannot be read.
int GetActiveProfile();

// Reads the active profile from the keyboard again (its own profile key may have changed it) and
// caches it. Whether it differs from the one cached before; false when it cannot be read.
bool ActiveProfileChangedOnKeyboard();

// Makes index (0..2) the keyboard's active profile by rewriting byte 10 of its device
// information block, and reads the block back. The command result: 1 on success (the cache
// becomes index); a failed read changes nothing; a failed write or read-back clears the cache,
// and so does a read-back that differs from the block written (ResultNotKept, after a message). A negative index does nothing (0), an index
// above 2 is refused (-201) without sending.
int SetActiveProfile(int index);

// The cached macro capacity in bytes, or else the one read from the keyboard's device
// information block (and cached); nothing when the keyboard does not answer.
std::optional<uint32_t> KnownMacroCapacity();

}  // namespace keyvane
