#include "device/transport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "device/device_state.h"
#include "device/presence.h"
#include "device/thread_group.h"
#include "device/upload.h"
#include "device/usbgate_binding.h"
#include "platform/ui_bridge.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {

using Clock = std::chrono::steady_clock;

UsbGateDeviceMatch MakeMatch(uint16_t usagePage, uint16_t usage) {
    return {USBGATE_MATCH_ALL, USBGATE_VENDOR_ID, USBGATE_PRODUCT_ID, usagePage, usage, 0};
}

// The one answer slot. The callback copies an answer into the transport's own buffer, never
// into a caller's, so an answer that arrives after its exchange gave up cannot reach memory the
// caller no longer owns.
struct Transport {
    // Held for the whole of an exchange: a second caller waits its turn instead of taking over
    // the answer slot of the first.
    std::mutex exchangeMutex;

    std::mutex slotMutex;
    std::condition_variable slotChanged;
    bool pending = false;   // an exchange waits for its answer
    bool answered = false;  // the answer of this attempt arrived
    Report answer{};
    size_t answerLength = 0;
    // Counts removals of the keyboard and stops of the device link; a waiting exchange gives
    // up when it changes.
    uint64_t interruptions = 0;
};

Transport transport;

std::atomic<bool> stopping{false};
ThreadGroup trayWorkers;
OrderedTurns trayTurns;

// Waits for the answer of the attempt just sent. True when one arrived; interrupted is set when
// the keyboard went away or the device link stops.
bool WaitForAnswer(uint64_t interruptionsAtStart, bool& interrupted) {
    std::unique_lock lock(transport.slotMutex);
    transport.slotChanged.wait_for(lock, std::chrono::milliseconds(kAnswerWaitMs), [&] {
        return transport.answered || transport.interruptions != interruptionsAtStart;
    });
    // An answer that arrived counts even when the keyboard went away right after it.
    interrupted = !transport.answered && transport.interruptions != interruptionsAtStart;
    return transport.answered;
}

// Opens the answer slot for one attempt. Anything that arrived before, an answer to an earlier
// attempt or exchange that came too late, is dropped here.
void ArmSlot() {
    std::lock_guard lock(transport.slotMutex);
    transport.pending = true;
    transport.answered = false;
    transport.answerLength = 0;
}

void DisarmSlot() {
    std::lock_guard lock(transport.slotMutex);
    transport.pending = false;
    transport.answered = false;
}

void Interrupt() {
    {
        std::lock_guard lock(transport.slotMutex);
        ++transport.interruptions;
    }
    transport.slotChanged.notify_all();
}

void StoreAnswer(const uint8_t* data, size_t length) {
    {
        std::lock_guard lock(transport.slotMutex);
        // Only an exchange that waits takes an answer, and only the first one of its attempt.
        if (!transport.pending || transport.answered) return;
        size_t n = std::min(length, kReportSize);
        transport.answer.fill(0);
        if (data && n) std::memcpy(transport.answer.data(), data, n);
        transport.answerLength = data ? n : 0;
        transport.answered = true;
    }
    transport.slotChanged.notify_all();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int WriteCommandReport(const Report& buffer) {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestWriteOne) return -1;
    UsbGateDeviceMatch match = CommandMatch();
    UsbGateRequestTag tag = UsbGateComputeTag(&match, nullptr, 0, buffer.data(), buffer.size());
    return gate.RequestWriteOne(&match, nullptr, 0, buffer.data(), static_cast<uint32_t>(buffer.size()), tag,
                                nullptr);
}

// The tray icon follows the keyboard's signalled state: 142 while signalled, else the icon of
// the connection state. Workers run one after another in the order of the events.
void StartTrayIconWorker(bool signalled) {
    uint64_t ticket = trayTurns.take();
    trayWorkers.spawn([ticket, signalled] {
        if (!trayTurns.wait(ticket, stopping)) return;
        Ui().setTrayIcon(signalled ? ICON_SIGNALLED : Device().connectionIcon.load());
        SleepMs(1);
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

void OnConsumerReport(const UsbGateReport* report) {
    // The event code is the report's first two bytes; a shorter report carries none.
    if (!report || !report->data || report->length < 2) return;
    const uint16_t code = static_cast<uint16_t>(report->data[0] | (report->data[1] << 8));
    switch (code) {
        case 0x02FF:
            ToggleGBank();
            break;
        case 0x0401:
            Ui().startTimer(TIMER_LIGHTING_REFRESH, 0);
            break;
        case 0x1810:
        case 0x1811:
            StartTrayIconWorker(code == 0x1811);
            break;
        default:
            break;
    }
}

}  // namespace

UsbGateDeviceMatch CommandMatch() { return MakeMatch(USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE); }
UsbGateDeviceMatch ConsumerMatch() { return MakeMatch(USBGATE_CONS_USAGE_PAGE, USBGATE_CONS_USAGE); }
UsbGateDeviceMatch StatusMatch() { return MakeMatch(USBGATE_STAT_USAGE_PAGE, USBGATE_STAT_USAGE); }

Report PadReport(std::span<const uint8_t> request) {
    Report buffer{};
    std::copy_n(request.begin(), std::min(request.size(), buffer.size()), buffer.begin());
    return buffer;
}

int Exchange(std::span<const uint8_t> request, std::span<uint8_t> response, size_t& lengthOut) {
    lengthOut = 0;
    uint64_t interruptionsAtStart;
    {
        std::lock_guard lock(transport.slotMutex);
        interruptionsAtStart = transport.interruptions;
    }
    // A stopped device link has cancelled the command read, so no answer can come. The stop flag
    // is set before the stop's interruption is counted: an exchange that took the count before
    // it sees the interruption while waiting, one that took it after sees the flag here.
    if (stopping || DeviceCount() == 0) return 0;
    const Report buffer = PadReport(request);

    std::lock_guard serial(transport.exchangeMutex);
    for (int attempts = 0;;) {
        ArmSlot();
        if (WriteCommandReport(buffer) <= 0) {
            DisarmSlot();
            return -1;
        }
        bool interrupted = false;
        const bool answered = WaitForAnswer(interruptionsAtStart, interrupted);
        Report answer;
        size_t answerLength;
        {
            std::lock_guard lock(transport.slotMutex);
            answer = transport.answer;
            answerLength = transport.answerLength;
            transport.pending = false;
            transport.answered = false;
        }
        if (interrupted) return 0;

        bool retry;
        if (!answered || answer[3] != buffer[3]) {
            if (++attempts >= kExchangeAttempts) return -2;
            retry = true;
        } else if (answer[7] == kStatusBusy || answer[7] == kStatusRefused) {
            retry = ++attempts < kExchangeAttempts;
        } else {
            retry = false;
        }
        if (!retry) {
            std::fill(response.begin(), response.end(), uint8_t{0});
            lengthOut = std::min(answerLength, response.size());
            std::copy_n(answer.begin(), lengthOut, response.begin());
            return 1;
        }
        SleepMs(kRetryPauseMs);
    }
}

int SendReport(std::span<const uint8_t> request) { return WriteCommandReport(PadReport(request)); }

namespace {

int RegisterRead(const UsbGateDeviceMatch& match, uint32_t code, std::atomic<uint32_t>& unitId) {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestAsyncRead || !gate.DeleteRequestFromUnitId) return 0;
    gate.DeleteRequestFromUnitId(unitId.load());
    UsbGateRequestTag tag = UsbGateComputeTag(&match, &OnDeviceEvent, code, nullptr, 0);
    uint32_t id = 0;
    int result = gate.RequestAsyncRead(&match, &OnDeviceEvent, code, tag, &id);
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
    if (event->kind == USBGATE_EVENT_DEVICES_CHANGED && code == USBGATE_CODE_CTRL) {
        const int count = static_cast<int>(event->value);
        // A waiting exchange will get no answer from a keyboard that is gone.
        if (count == 0) Interrupt();
        StartConnectionSequence(count);
    } else if (event->kind == USBGATE_EVENT_REPORT && code == USBGATE_CODE_CTRL) {
        StoreAnswer(event->data, event->value);
    } else if (event->kind == USBGATE_EVENT_REPORT && code == USBGATE_CODE_CONS) {
        OnConsumerReport(event->report);
    }
    return 1;
}

void StartDeviceLink() {
    stopping = false;
    {
        std::lock_guard lock(Device().statusMutex);
        Device().keyboardStatus = {0x05, 0x02};
    }
    Device().statusId = 0;
    InstallUpload();
    RegisterConsumerRead();
    DisarmSlot();
    RegisterCommandRead();
}

void WaitForDeviceWorkers() {
    trayWorkers.joinAll();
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
    Interrupt();
    trayTurns.wakeAll();
    StopConnectionSequences();
    trayWorkers.joinAll();
    trayTurns.reset();
}

}  // namespace keyvane
