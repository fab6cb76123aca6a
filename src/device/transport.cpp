/*
 * Requests become fixed-size reports and go to a single engine, which writes them through the port
 * and waits on the steady clock until StoreAnswer hands it the keyboard's reply. Exchange and
 * ExchangeSeries both take this path, while SendReport writes directly and waits for nothing.
 * Timing, interruption and reset act on that same engine, so they affect the exchanges of every
 * thread.
 */
#include "device/transport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/device_link.h"
#include "device/exchange_engine.h"
#include "device/presence.h"
#include "device/usbgate_binding.h"

namespace keyvane {

namespace {

// Vendor and product are the same for the three interfaces, so usage page and usage alone tell
// their matches apart.
UsbGateDeviceMatch MakeMatch(uint16_t usagePage, uint16_t usage) {
    return {USBGATE_MATCH_ALL, USBGATE_VENDOR_ID, USBGATE_PRODUCT_ID, usagePage, usage, 0};
}

// The binding's pointers may still be null, so the one needed is tested on each write.
int WriteCommandReport(const Report& buffer) {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestWriteOne) return kExchangeNotSent;
    UsbGateDeviceMatch match = CommandMatch();
    UsbGateRequestTag tag = UsbGateComputeTag(&match, nullptr, 0, buffer.data(), buffer.size());
    return gate.RequestWriteOne(&match, nullptr, 0, buffer.data(), static_cast<uint32_t>(buffer.size()), tag,
                                nullptr);
}

// The command interface of the bound library, and the state of the device link.
class LibraryCommandPort final : public CommandPort {
public:
    int write(const Report& report) override { return WriteCommandReport(report); }
    bool linkStopped() const override { return DeviceLinkStopping(); }
    bool keyboardAttached() const override { return DeviceCount() != 0; }
};

class SteadyClock final : public ExchangeClock {
public:
    Clock::time_point now() override { return Clock::now(); }
    // The lock is released during the wait and held again on return. A wake-up can come early
    // without cause, so the caller has to check its condition and the deadline again.
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                   Clock::time_point deadline) override {
        changed.wait_until(lock, deadline);
    }
    void sleepFor(Clock::duration pause) override { std::this_thread::sleep_for(pause); }
};

// Defined ahead of the engine: objects in one file are constructed in this order and destroyed in
// reverse, so port and clock outlive it.
LibraryCommandPort port;
SteadyClock steadyClock;
// The one engine of the process: the keyboard has one command interface and one answer slot.
ExchangeEngine engine(port, steadyClock);

}  // namespace

UsbGateDeviceMatch CommandMatch() { return MakeMatch(USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE); }
UsbGateDeviceMatch ConsumerMatch() { return MakeMatch(USBGATE_CONS_USAGE_PAGE, USBGATE_CONS_USAGE); }
UsbGateDeviceMatch StatusMatch() { return MakeMatch(USBGATE_STAT_USAGE_PAGE, USBGATE_STAT_USAGE); }

void SetTransportTiming(const TransportTiming& timing) { engine.setTiming(timing); }

// A 5-byte request gives those 5 bytes and 59 zeros; of a 70-byte request the last 6 bytes are
// dropped.
Report PadReport(std::span<const uint8_t> request) {
    Report buffer{};
    std::copy_n(request.begin(), std::min(request.size(), buffer.size()), buffer.begin());
    return buffer;
}

int Exchange(std::span<const uint8_t> request, std::span<uint8_t> response, size_t& lengthOut) {
    Report answer{};
    size_t length = 0;
    lengthOut = 0;
    const int result = engine.exchange(PadReport(request), answer, length);
    if (result != kExchangeAnswered) return result;
    // Reached only with an answer, so a failed exchange leaves response untouched. With a 64-byte
    // answer, a 16-byte response receives the first 16 bytes.
    std::fill(response.begin(), response.end(), uint8_t{0});
    lengthOut = std::min(length, response.size());
    std::copy_n(answer.begin(), lengthOut, response.begin());
    return result;
}

int ExchangeSeries(std::span<const Report> requests, std::span<Report> answers, size_t& completed) {
    return engine.exchangeSeries(requests, answers, completed);
}

int SendReport(std::span<const uint8_t> request) { return WriteCommandReport(PadReport(request)); }

void InterruptExchanges() { engine.interrupt(); }

void StoreAnswer(const uint8_t* data, size_t length) { engine.onAnswer(data, length); }

void ResetExchanges() { engine.reset(); }

}  // namespace keyvane
