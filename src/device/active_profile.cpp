#include "device/active_profile.h"

#include <cstring>

#include "device/command_set.h"
#include "device/device_state.h"
#include "device/upload.h"
#include "model/lang_text.h"
#include "platform/keyboard_lock.h"
#include "platform/ui_bridge.h"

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
    return Device().activeProfile.exchange(info.activeProfile) != info.activeProfile;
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
    // What the keyboard kept, read back: a write that was answered but not stored must not count
    // as a switch.
    DeviceInfoBlock back{};
    if (result == 1) result = ReadDeviceInfo(back);
    if (result == 1 && std::memcmp(&back, &info, sizeof info) != 0) {
        MessageBoxStyle style;
        style.topmost = true;
        Ui().messageBox(LangText("EXTRA_PROFILE_NOT_KEPT", CurrentLanguageIndex()), "", style);
        result = ResultNotKept;
    }
    Device().activeProfile = result == 1 ? index : kProfileUnknown;
    return result;
}

}  // namespace keyvane
