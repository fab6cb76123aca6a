#pragma once
// The device link's part of the process-wide state: what the transport, the connection
// sequence and the upload share with each other and with the application shell. Fields that one
// thread writes and others read are atomics; the application shell owns the rest of the
// process state.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "device/default_key_actions.h"

namespace keyvane {

// The active profile while none has been read (and again after the keyboard went away). The
// screens and the D-Bus service show it as no profile.
inline constexpr int kProfileUnknown = -1;

struct DeviceState {
    // Index of the keyboard's current on-board profile; kProfileUnknown until one has been read
    // and again after the keyboard went away.
    std::atomic<int> activeProfile{kProfileUnknown};
    // Size of the keyboard's macro memory in bytes, from its device information block.
    std::atomic<uint32_t> macroCapacity{0};
    // Number of keyboards seen by the last run of the connection sequence.
    std::atomic<int> connectedCount{0};
    // 1: the connection sequence must not open the main window by itself ("/Start", no
    // keyboard at start, or once it has opened it).
    std::atomic<int> suppressAutoShow{0};
    // Tray icon the keyboard's signalled state returns to: 128 without a keyboard, 141 with one.
    std::atomic<int> connectionIcon{128};

    // Unit ids of the three registrations (0 before the first).
    std::atomic<uint32_t> consId{0};
    std::atomic<uint32_t> ctrlReadId{0};
    std::atomic<uint32_t> statusId{0};

    // The two-byte status output report: 0x05, then flags whose bit 0 is the G bank in force
    // (0 bank A, 1 bank B). Guarded by statusMutex.
    std::mutex statusMutex;
    std::array<uint8_t, 2> keyboardStatus{0x05, 0x02};

    // The table of default key actions in force: the built-in copy until the connection
    // sequence read the keyboard's own. Guarded by defaultsMutex.
    mutable std::mutex defaultsMutex;
    KeyActionTable defaultKeyActions = BuiltInDefaultKeyActions();
};

DeviceState& Device();

// A copy of the default key action table in force.
KeyActionTable CurrentDefaultKeyActions();
void SetDefaultKeyActions(const KeyActionTable& table);

// The G bank in force, from the keyboard status: 0 bank A, 1 bank B.
int CurrentGBank();

// Puts the device state back to what it is at process start (tests, and a fresh start of the
// device link). Keeps nothing of the last keyboard.
void ResetDeviceState();

}  // namespace keyvane
