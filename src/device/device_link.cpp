/*
 * Keeps three registrations with the USB library: a read for consumer reports, a read for command
 * answers and the status write, with their unit ids in the device state. They share one callback,
 * OnDeviceEvent, which passes a changed keyboard count to the connection sequence, command answers
 * to the waiting exchange and consumer reports to their handler. StartDeviceLink and
 * StopDeviceLink bracket all this with the stopping flag, which the callback checks before it
 * acts.
 */
#include "device/device_link.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "device/device_state.h"
#include "device/keyboard_events.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/usbgate_binding.h"

namespace keyvane {

namespace {

std::atomic<bool> stopping{false};

}  // namespace

const std::atomic<bool>& DeviceLinkStopping() { return stopping; }

namespace {

int RegisterRead(const UsbGateDeviceMatch& match, uint32_t code, std::atomic<uint32_t>& unitId) {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestAsyncRead || !gate.DeleteRequestFromUnitId) return 0;
    // The previous registration is deleted first, so that registering again replaces it instead of
    // adding a second one.
    gate.DeleteRequestFromUnitId(unitId.load());
    UsbGateRequestTag tag = UsbGateComputeTag(&match, &OnDeviceEvent, code, nullptr, 0);
    uint32_t id = 0;
    int result = gate.RequestAsyncRead(&match, &OnDeviceEvent, code, tag, &id);
    // id starts at 0, so a request that fails without setting it leaves 0 here and not the id just
    // deleted.
    unitId = id;
    return result;
}

}  // namespace

int RegisterConsumerRead() { return RegisterRead(ConsumerMatch(), USBGATE_CODE_CONS, Device().consId); }

int RegisterCommandRead() { return RegisterRead(CommandMatch(), USBGATE_CODE_CTRL, Device().ctrlReadId); }

int WriteKeyboardStatus() {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestStatusWrite || !gate.DeleteRequestFromUnitId) return 0;
    std::array<uint8_t, 2> status;
    {
        // The two bytes are copied out under the mutex, so that it is not held during the library
        // calls below.
        std::lock_guard lock(Device().statusMutex);
        status = Device().keyboardStatus;
    }
    gate.DeleteRequestFromUnitId(Device().statusId.load());
    UsbGateDeviceMatch match = StatusMatch();
    UsbGateRequestTag tag = UsbGateComputeTag(&match, &OnDeviceEvent, USBGATE_CODE_STATUS, status.data(), 2);
    uint32_t id = 0;
    int result = gate.RequestStatusWrite(&match, &OnDeviceEvent, USBGATE_CODE_STATUS, status.data(), 2, tag, &id);
    Device().statusId = id;
    return result;
}

int OnDeviceEvent(const UsbGateEvent* event) {
    if (!event || !event->registration || stopping) return 1;
    const uint32_t code = event->registration->code;
    // Only the command registration's count starts the connection sequence; a change signalled for
    // the consumer or status registration is ignored.
    if (event->kind == USBGATE_EVENT_DEVICES_CHANGED && code == USBGATE_CODE_CTRL) {
        const int count = static_cast<int>(event->value);
        // A waiting exchange will get no answer from a keyboard that is gone.
        if (count == 0) InterruptExchanges();
        StartConnectionSequence(count);
    } else if (event->kind == USBGATE_EVENT_REPORT && code == USBGATE_CODE_CTRL) {
        StoreAnswer(event->data, event->value);
    } else if (event->kind == USBGATE_EVENT_REPORT && code == USBGATE_CODE_CONS) {
        OnConsumerReport(event->report);
    }
    return 1;
}

void StartDeviceLink() {
    // Cleared before anything is registered, because OnDeviceEvent drops every event that arrives
    // while it is set.
    stopping = false;
    {
        std::lock_guard lock(Device().statusMutex);
        Device().keyboardStatus = {0x05, 0x02};
    }
    Device().statusId = 0;
    RegisterConsumerRead();
    // Must come before the command read is registered: a later reset could close the slot of an
    // exchange that the first device event had already set off.
    ResetExchanges();
    RegisterCommandRead();
}

// Lets running work finish by itself: unlike StopDeviceLink, it neither sets the stopping flag nor
// interrupts exchanges.
void WaitForDeviceWorkers() {
    JoinTrayIconWorkers();
    WaitForConnectionSequences();
}

void StopDeviceLink() {
    stopping = true;
    const UsbGateBinding& gate = Gate();
    if (gate.DeleteRequestFromUnitId) {
        for (std::atomic<uint32_t>* id : {&Device().consId, &Device().ctrlReadId, &Device().statusId}) {
            gate.DeleteRequestFromUnitId(id->load());
            *id = 0;
        }
    }
    // Waiting exchanges and icon workers are woken before the join below, which would otherwise
    // have to sit out their waits.
    InterruptExchanges();
    WakeTrayIconWorkers();
    StopConnectionSequences();
    JoinTrayIconWorkers();
    ForgetTrayIconTurns();
}

}  // namespace keyvane
