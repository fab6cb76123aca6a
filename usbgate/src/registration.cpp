/*
 * Delivers the events of one read to its callback, one at a time and in the order posted. Post
 * either promises an event to the current I/O thread, if the read is idle, or queues it for the
 * delivery thread in Run; both ways end in Deliver. The flag running_, guarded by mutex_, keeps
 * the two from calling back together, and Stop waits for it to clear. Start must come before the
 * first event, since Post discards events while there is no thread.
 */
#include "registration.h"

#include <algorithm>

#include "event_loop.h"
#include "log.h"

namespace usbgate {

Registration::Registration(Type type, uint32_t unitId, const UsbGateDeviceMatch& match,
                           UsbGateCallback callback, uint32_t code, std::span<const uint8_t> status)
    : type_(type),
      match_(match),
      callback_(callback),
      record_{code, unitId},
      status_(status.begin(), status.end()) {}

Registration::~Registration() {
    // The last reference may be dropped by the delivery thread itself (see Start).
    Join();
}

void Registration::Start() {
    if (type_ != Type::Read || !callback_) return;
    // The thread keeps the registration alive, so that Stop called from inside the callback
    // may let it finish without anyone joining it.
    thread_ = std::thread([self = shared_from_this()] { self->Run(); });
}

void Registration::PostDeviceCount(uint32_t count) {
    QueuedEvent event;
    event.kind = USBGATE_EVENT_DEVICES_CHANGED;
    event.value = count;
    Post(event, false);
}

void Registration::PostReport(std::span<const uint8_t> report) {
    QueuedEvent event;
    event.kind = USBGATE_EVENT_REPORT;
    // A report longer than the buffer is cut, and value holds the length kept.
    size_t n = std::min(report.size(), event.bytes.size());
    std::copy_n(report.begin(), n, event.bytes.begin());
    event.value = static_cast<uint32_t>(n);
    Post(event, true);
}

void Registration::Post(const QueuedEvent& event, bool isReport) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!running_ && queue_.empty() && EventLoop::CanDefer()) {
            // Set at the promise, not when the work begins, so that an event posted in between
            // queues up and cannot overtake this one.
            running_ = true;
            EventLoop::Defer([self = shared_from_this(), event] { self->RunDeferred(event); });
            return;
        }
        if (isReport) {
            if (queuedReports_ >= kMaxQueuedReports) {
                LogDebug("unit %u: callback is not taking events; report dropped", record_.unitId);
                return;
            }
            ++queuedReports_;
        }
        queue_.push_back(event);
    }
    wake_.notify_one();
}

bool Registration::Stop() {
    bool insideDeferred;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        queue_.clear();
        queuedReports_ = 0;
        // True when the callback on an I/O thread calls Stop. Waiting for running_ would then wait
        // for itself, but the delivery thread is another one and can still be joined.
        insideDeferred = deferredThread_ == std::this_thread::get_id();
        wake_.notify_one();
        if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) return true;
        // A callback running on an I/O thread is waited for here; the delivery thread's by Join.
        if (!insideDeferred) idle_.wait(lock, [this] { return !running_; });
    }
    Join();
    return false;
}

void Registration::Join() {
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void Registration::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // While an I/O thread has the callback, running_ holds this thread back even if events are
        // queued.
        wake_.wait(lock, [this] { return stopping_ || (!running_ && !queue_.empty()); });
        if (stopping_) break;
        QueuedEvent event = queue_.front();
        queue_.pop_front();
        if (event.kind == USBGATE_EVENT_REPORT) --queuedReports_;
        running_ = true;
        // Released during the callback so that others can post, and the callback itself can call
        // Stop.
        lock.unlock();
        Deliver(event);
        lock.lock();
        running_ = false;
        idle_.notify_all();
    }
    finished_ = true;
}

void Registration::RunDeferred(const QueuedEvent& event) {
    bool deliver;
    {
        std::lock_guard lock(mutex_);
        // Stop may have come between promise and delivery. The event is then skipped, but running_
        // must still be cleared below, because Stop is waiting for it.
        deliver = !stopping_;
        if (deliver) deferredThread_ = std::this_thread::get_id();
    }
    if (deliver) Deliver(event);
    bool more;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        deferredThread_ = {};
        more = !queue_.empty();
    }
    idle_.notify_all();
    // Events posted meanwhile waited in the queue, behind this one.
    if (more) wake_.notify_one();
}

void Registration::Deliver(const QueuedEvent& event) {
    UsbGateReport report{};
    UsbGateEvent record{};
    record.kind = event.kind;
    record.value = event.value;
    record.registration = &record_;
    if (event.kind == USBGATE_EVENT_REPORT) {
        report.length = event.value;
        // These pointers lead into the event and are valid only until the callback returns.
        report.data = event.bytes.data();
        record.data = event.bytes.data();
        record.report = &report;
    }
    try {
        callback_(&record);
    } catch (...) {
        // The callback is the program's; nothing it throws may end this thread.
        LogDebug("unit %u: callback threw", record_.unitId);
    }
}

}  // namespace usbgate
