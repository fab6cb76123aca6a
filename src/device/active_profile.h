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

// What a switch of the active profile came to.
enum class ProfileSwitchStatus {
    Switched,       // written and read back: the keyboard's active profile is the one asked for
    NothingSent,    // a negative index, or another program has its turn on the keyboard
    BadProfile,     // an index above 2: refused without sending
    NotKept,        // written, but the keyboard reads back another block
    CommandFailed,  // the read, the write or the read-back failed (deviceResult)
};

struct ProfileSwitchOutcome {
    ProfileSwitchStatus status = ProfileSwitchStatus::NothingSent;
    int deviceResult = 0;  // the failed command's result (command_set.h), 0 when none failed

    bool switched() const { return status == ProfileSwitchStatus::Switched; }
    // The command result, for callers that speak in results: 1 switched, 0 nothing sent,
    // ResultBadProfile, ResultNotKept, or the failed command's result.
    int result() const;
};

// Makes index (0..2) the keyboard's active profile by rewriting byte 10 of its device
// information block, and reads the block back, in one turn on the keyboard. Switched: the cache
// becomes index; a failed read changes nothing; a failed write or read-back clears the cache,
// and so does a read-back that differs from the block written (NotKept). Shows nothing: it
// holds the keyboard lock, which other programs wait on; the caller tells the user the outcome
// (ShowProfileSwitchMessages, device/kept_messages.h) once this has returned.
ProfileSwitchOutcome SetActiveProfile(int index);

// The cached macro capacity in bytes, or else the one read from the keyboard's device
// information block (and cached); nothing when the keyboard does not answer.
std::optional<uint32_t> KnownMacroCapacity();

}  // namespace keyvane
