#pragma once
// One registration of the library: a lasting read (RequestAsyncRead) or a status write
// (RequestStatusWrite). A read owns a queue and a delivery thread of its own, so a callback that
// blocks holds back only its own registration's events, never another's.
//
// An event posted from an I/O thread to a read that is idle (nothing queued, no callback running)
// is delivered by that I/O thread itself once its handlers are done (EventLoop::Defer), which
// spares a thread wake-up on the way to a command answer. The read counts as running from the
// post on, so later events queue behind it and its delivery thread takes them in order.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "usbgate/usbgate.h"

namespace usbgate {

struct QueuedEvent {
    uint32_t kind = 0;
    uint32_t value = 0;  // kind 0: device count; kind 1: report length
    std::array<uint8_t, USBGATE_REPORT_SIZE> bytes{};
};

class Registration : public std::enable_shared_from_this<Registration> {
  public:
    enum class Type { Read, StatusWrite };

    Registration(Type type, uint32_t unitId, const UsbGateDeviceMatch& match, UsbGateCallback callback,
                 uint32_t code, std::span<const uint8_t> status);
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    Type type() const { return type_; }
    uint32_t unitId() const { return record_.unitId; }
    const UsbGateDeviceMatch& match() const { return match_; }
    const std::vector<uint8_t>& status() const { return status_; }

    // Starts the delivery thread of a read.
    void Start();
    void PostDeviceCount(uint32_t count);
    void PostReport(std::span<const uint8_t> report);
    // Once Stop returns the callback is not called again. Called from inside this
    // registration's own callback it cannot wait for that call to end: it returns true, and the
    // thread finishes once the callback returns; Join waits for that later.
    bool Stop();
    bool finished() const { return finished_.load(); }
    void Join();

  private:
    void Post(const QueuedEvent& event, bool isReport);
    void Run();
    void RunDeferred(const QueuedEvent& event);
    void Deliver(const QueuedEvent& event);

    // Reports beyond this many waiting are dropped (as a HID ring buffer drops them) so that a
    // callback stuck for good cannot make the queue grow without end; device-count changes are
    // always kept.
    static constexpr size_t kMaxQueuedReports = 4096;

    const Type type_;
    const UsbGateDeviceMatch match_;
    const UsbGateCallback callback_;
    const UsbGateRegistration record_;
    const std::vector<uint8_t> status_;

    std::mutex mutex_;
    std::condition_variable wake_;  // for the delivery thread
    std::condition_variable idle_;  // for Stop, waiting for running_ to clear
    std::deque<QueuedEvent> queue_;
    size_t queuedReports_ = 0;
    bool stopping_ = false;
    // A callback is running or an event is promised to an I/O thread; nothing else is delivered.
    bool running_ = false;
    std::thread::id deferredThread_;  // the I/O thread in the callback, if it is one
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace usbgate
