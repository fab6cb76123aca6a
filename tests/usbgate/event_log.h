#pragma once
// Every callback the library makes in a test, kept per unit id, with waits for what is expected.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "usbgate/usbgate.h"

namespace keyvane::test {

struct SeenEvent {
    uint32_t code;
    uint32_t unitId;
    uint32_t kind;
    uint32_t value;
    std::vector<uint8_t> bytes;  // kind 1: the report, from the field the interface uses
    std::thread::id thread;
};

class EventLog {
  public:
    static EventLog& Instance() {
        static EventLog log;
        return log;
    }

    // The callback given to the library. A hook set for a unit id runs first, inside the call.
    static int Callback(const UsbGateEvent* event) {
        SeenEvent seen{event->registration->code, event->registration->unitId, event->kind, event->value, {},
                       std::this_thread::get_id()};
        if (event->kind == USBGATE_EVENT_REPORT) {
            if (event->registration->code == USBGATE_CODE_CONS)
                seen.bytes.assign(event->report->data, event->report->data + event->report->length);
            else
                seen.bytes.assign(event->data, event->data + event->value);
        }
        std::function<void(const SeenEvent&)> hook;
        {
            std::lock_guard lock(Instance().mutex_);
            auto it = Instance().hooks_.find(seen.unitId);
            if (it != Instance().hooks_.end()) hook = it->second;
        }
        if (hook) hook(seen);
        // Notified under the lock: a callback that ended the library is never joined, and the
        // log must not be touched after a waiter saw the event (and may have left).
        std::lock_guard lock(Instance().mutex_);
        Instance().events_[seen.unitId].push_back(seen);
        Instance().changed_.notify_all();
        return 1;
    }

    void SetHook(uint32_t unitId, std::function<void(const SeenEvent&)> hook) {
        std::lock_guard lock(mutex_);
        hooks_[unitId] = std::move(hook);
    }

    std::vector<SeenEvent> Of(uint32_t unitId) {
        std::lock_guard lock(mutex_);
        return events_[unitId];
    }

    // Waits (generously) until the unit has seen at least n events; returns them.
    std::vector<SeenEvent> WaitFor(uint32_t unitId, size_t n,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return events_[unitId].size() >= n; });
        return events_[unitId];
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
        hooks_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<uint32_t, std::vector<SeenEvent>> events_;
    std::map<uint32_t, std::function<void(const SeenEvent&)>> hooks_;
};

}  // namespace keyvane::test
