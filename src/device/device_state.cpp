/*
 * Holds the process's single DeviceState, with helpers that copy its mutex-guarded fields in or
 * out under their locks.
 */
#include "device/device_state.h"

namespace keyvane {

namespace {
DeviceState state;
}  // namespace

DeviceState& Device() { return state; }

KeyActionTable CurrentDefaultKeyActions() {
    std::lock_guard lock(state.defaultsMutex);
    return state.defaultKeyActions;
}

void SetDefaultKeyActions(const KeyActionTable& table) {
    std::lock_guard lock(state.defaultsMutex);
    state.defaultKeyActions = table;
}

int CurrentGBank() {
    std::lock_guard lock(state.statusMutex);
    // The start value 0x02 has bit 0 clear and gives 0; 0x03 would give 1.
    return state.keyboardStatus[1] & 1;
}

// The fields are put back one by one, so a thread reading meanwhile can see old and new values
// mixed.
void ResetDeviceState() {
    state.activeProfile = kProfileUnknown;
    state.macroCapacity = 0;
    state.connectedCount = 0;
    state.suppressAutoShow = 0;
    state.connectionIcon = 128;
    state.consId = 0;
    state.ctrlReadId = 0;
    state.statusId = 0;
    {
        std::lock_guard lock(state.statusMutex);
        state.keyboardStatus = {0x05, 0x02};
    }
    SetDefaultKeyActions(BuiltInDefaultKeyActions());
}

}  // namespace keyvane
