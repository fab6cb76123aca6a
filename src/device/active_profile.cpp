#include "device/active_profile.h"

#include "device/command_set.h"
#include "device/device_state.h"
#include "platform/keyboard_lock.h"

namespace keyvane {

int GetActiveProfile() {
    const int cached = Device().activeProfile;
    if (cached != -1) return cached;
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return -1;
    Device().activeProfile = info.activeProfile;
    return info.activeProfile;
}

std::optional<uint32_t> KnownMacroCapacity() {
    if (uint32_t capacity = Device().macroCapacity) return capacity;
    DeviceInfoBlock info{};
    if (ReadDeviceInfo(info) != 1) return std::nullopt;
    Device().macroCapacity = MacroCapacityOf(info);
    return MacroCapacityOf(info);
}

int SetActiveProfile(int index) {
    if (index < 0) return 0;
    if (index >= kOnBoardProfiles) return ResultBadProfile;
    // Read, change and write back in one turn: another program's write of the block in between
    // would be undone.
    KeyboardLock lock;
    if (!lock.held()) return 0;
    DeviceInfoBlock info{};
    int result = ReadDeviceInfo(info);
    if (result != 1) return result;
    info.activeProfile = static_cast<uint8_t>(index);
    result = WriteDeviceInfo(info);
    Device().activeProfile = result == 1 ? index : -1;
    return result;
}

}  // namespace keyvane
