/*
 * Turns changes in the number of attached keyboards into device reads, window messages and tray
 * icon updates. Each change gets a ticket and a thread; the thread waits for its turn, then
 * compares its count with the one the previous run stored. An arrival reads the keyboard before
 * the main window is told to load its profile.
 */
#include "device/presence.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "device/command_set.h"
#include "device/device_state.h"
#include "device/thread_group.h"
#include "device/usbgate_binding.h"
#include "device/transport.h"
#include "model/lang_text.h"
#include "platform/keyboard_lock.h"
#include "platform/ui_bridge.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {

ThreadGroup connectionThreads;
OrderedTurns connectionTurns;
std::atomic<bool> stopConnections{false};

}  // namespace

void ReadKeyboardBasics() {
    KeyActionTable defaults{};
    bool defaultsRead;
    {
        // The message below waits for the user: the lock is let go first.
        KeyboardLock lock;
        // A lock that was not obtained counts as a failed read, so the old defaults and macro
        // capacity stay.
        defaultsRead = lock.held() && ReadDefaultKeyActions(defaults) == 1;
        DeviceInfoBlock info{};
        if (lock.held() && ReadDeviceInfo(info) == 1) Device().macroCapacity = MacroCapacityOf(info);
    }
    if (defaultsRead) {
        SetDefaultKeyActions(defaults);
    } else if (DeviceCount() > 0) {
        // A keyboard that went away during the read is not asked about; its removal follows.
        Ui().messageBox(LangText("MAIN_DEFAULT_MATRIX_PROMPT", CurrentLanguageIndex()), "", MessageBoxStyle{});
    }
}

int DeviceCount() {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestGetDeviceCount) return 0;
    UsbGateDeviceMatch match = CommandMatch();
    UsbGateRequestTag tag = UsbGateComputeTag(&match, nullptr, 0, nullptr, 0);
    int count = gate.RequestGetDeviceCount(&match, nullptr, 0, tag, nullptr);
    return count > 0 ? count : 0;
}

void RunConnectionSequence(int count) {
    DeviceState& d = Device();
    // Repeated events end here: with 1 stored, another 1 does nothing, while 2 runs the arrival
    // steps again.
    if (count == d.connectedCount) return;
    if (count > 0) {
        ReadKeyboardBasics();
        Ui().sendMessage(MSG_PROFILE, CODE_PROFILE, 0);
    } else if (d.connectedCount != 0) {
        d.activeProfile = kProfileUnknown;
        Ui().sendMessage(MSG_DEVICE_REMOVED, 0, 0);
        Ui().hideMainWindow();
    }
    while (!Ui().mainDialogInitialised()) {
        if (stopConnections) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kInitialisedPollMs));
    }
    const int icon = count > 0 ? ICON_CONNECTED : ICON_NO_KEYBOARD;
    Ui().setTrayIcon(icon);
    d.connectionIcon = icon;
    // Stored only after the wait above, so a run stopped there leaves the old count and a later
    // run with the same count is not skipped.
    d.connectedCount = count;
    if (d.suppressAutoShow == 0) {
        if (count > 0) Ui().postMessage(MSG_OPEN, CODE_OPEN, 0);
        d.suppressAutoShow = 1;
    }
}

void StartConnectionSequence(int count) {
    if (stopConnections) return;
    const uint64_t ticket = connectionTurns.take();
    connectionThreads.spawn([ticket, count] {
        if (!connectionTurns.wait(ticket, stopConnections)) return;
        RunConnectionSequence(count);
        connectionTurns.done(ticket);
    });
}

void WaitForConnectionSequences() { connectionThreads.joinAll(); }

// The flag must stay set until the join ends, or waiting runs would carry on. Stopped waiters
// never call done, so the turns are reset once no thread is left; otherwise later tickets would
// wait forever.
void StopConnectionSequences() {
    stopConnections = true;
    connectionTurns.wakeAll();
    connectionThreads.joinAll();
    connectionTurns.reset();
    stopConnections = false;
}

}  // namespace keyvane
