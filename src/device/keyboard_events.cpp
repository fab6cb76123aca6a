#include "device/keyboard_events.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "device/device_link.h"
#include "device/device_state.h"
#include "device/keyboard_event_codes.h"
#include "device/thread_group.h"
#include "device/transport.h"
#include "platform/ui_bridge.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {

ThreadGroup trayWorkers;
OrderedTurns trayTurns;

// The tray icon follows the keyboard's signalled state: 142 while signalled, else the icon of
// the connection state. Workers run one after another in the order of the events.
void StartTrayIconWorker(bool signalled) {
    uint64_t ticket = trayTurns.take();
    trayWorkers.spawn([ticket, signalled] {
        if (!trayTurns.wait(ticket, DeviceLinkStopping())) return;
        Ui().setTrayIcon(signalled ? ICON_SIGNALLED : Device().connectionIcon.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        trayTurns.done(ticket);
    });
}

void ToggleGBank() {
    int bank;
    {
        std::lock_guard lock(Device().statusMutex);
        Device().keyboardStatus[1] ^= 0x01;
        bank = Device().keyboardStatus[1] & 1;
    }
    WriteKeyboardStatus();
    Ui().sendMessage(MSG_BANK, CODE_BANK, 0);
    Ui().showGBank(bank);
}

}  // namespace

void OnConsumerReport(const UsbGateReport* report) {
    // The event code is the report's first two bytes; a shorter report carries none.
    if (!report || !report->data || report->length < 2) return;
    const uint16_t code = static_cast<uint16_t>(report->data[0] | (report->data[1] << 8));
    switch (code) {
        case kEventGBankToggle:
            ToggleGBank();
            break;
        case kEventLightingChanged:
            Ui().startTimer(TIMER_LIGHTING_REFRESH, 0);
            break;
        case kEventStateCleared:
        case kEventStateSignalled:
            StartTrayIconWorker(code == kEventStateSignalled);
            break;
        default:
            break;
    }
}

void WakeTrayIconWorkers() { trayTurns.wakeAll(); }

void JoinTrayIconWorkers() { trayWorkers.joinAll(); }

void ForgetTrayIconTurns() { trayTurns.reset(); }

}  // namespace keyvane
