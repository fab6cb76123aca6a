/*
 * Answers questions about the active profile and the macro capacity from the shared device state,
 * and reads the keyboard's information block only where the state has no value yet. A profile
 * switch goes the other way: it rewrites the block, reads it back and then sets or clears the
 * cached index, so that GetActiveProfile follows what the keyboard kept.
 */
#include "device/active_profile.h"

#include <cstring>

#include "device/command_set.h"
#include "device/device_state.h"
#include "device/upload.h"
#include "platform/keyboard_lock.h"

namespace keyvane {

int GetActiveProfile() {
    const int cached = Device().activeProfile;
    if (cached != kProfileUnknown) return cached;
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return kProfileUnknown;
    Device().activeProfile = info.activeProfile;
    return info.activeProfile;
}

bool ActiveProfileChangedOnKeyboard() {
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return false;
    // The exchange stores the new index and returns the old one in a single step, so of two
    // threads that see the same change only one reports it. With kProfileUnknown (-1) cached, a
    // successful read counts as a change.
    return Device().activeProfile.exchange(info.activeProfile) != info.activeProfile;
}

std::optional<uint32_t> KnownMacroCapacity() {
    // 0 means not read yet, so a block that reports 0 units is read again at the next call.
    if (uint32_t capacity = Device().macroCapacity) return capacity;
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return std::nullopt;
    Device().macroCapacity = MacroCapacityOf(info);
    return MacroCapacityOf(info);
}

int ProfileSwitchOutcome::result() const {
    switch (status) {
        case ProfileSwitchStatus::Switched: return ResultDone;
        case ProfileSwitchStatus::NothingSent: return 0;
        case ProfileSwitchStatus::BadProfile: return ResultBadProfile;
        case ProfileSwitchStatus::NotKept: return ResultNotKept;
        case ProfileSwitchStatus::CommandFailed: return deviceResult;
    }
    return 0;
}

ProfileSwitchOutcome SetActiveProfile(int index) {
    if (index < 0) return {};
    if (index >= kOnBoardProfiles) return {ProfileSwitchStatus::BadProfile};
    // Read, change and write back in one turn: another program's write of the block in between
    // would be undone.
    KeyboardLock lock;
    if (!lock.held()) return {};
    DeviceInfoBlock info{};
    int result = ReadDeviceInfo(info);
    if (result != ResultDone) return {ProfileSwitchStatus::CommandFailed, result};
    info.activeProfile = static_cast<uint8_t>(index);
    result = WriteDeviceInfo(info);
    // What the keyboard kept, read back: a write that was answered but not stored must not count
    // as a switch.
    DeviceInfoBlock back{};
    if (result == ResultDone) result = ReadDeviceInfo(back);
    ProfileSwitchOutcome outcome{ProfileSwitchStatus::Switched};
    // The read-back is compared over all 48 bytes, so a difference outside the profile byte also
    // ends as NotKept.
    if (result != ResultDone)
        outcome = {ProfileSwitchStatus::CommandFailed, result};
    else if (std::memcmp(&back, &info, sizeof info) != 0)
        outcome = {ProfileSwitchStatus::NotKept};
    // After a failed write or read-back the keyboard may hold either index; clearing the cache
    // makes the next GetActiveProfile ask it.
    Device().activeProfile = outcome.switched() ? index : kProfileUnknown;
    return outcome;
}

}  // namespace keyvane
