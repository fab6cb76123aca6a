/*
 * Serves a virtual keyboard through an installed UsbGateBinding whose stateful operations work on
 * one heap-allocated Shared object. A command report is handled at once on the caller's thread;
 * its answer goes into a time-ordered queue, from which DeliveryLoop, on a thread of its own,
 * passes it to the callbacks registered for the usage page. Plug changes and consumer events take
 * the same queue. Shared::mutex guards the state and is released while a callback runs. The
 * operations rely on the shared pointer, which is set only between constructor and destructor.
 */
#include "inprocess_keyboard.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace keyvane::test {

namespace {

using Clock = std::chrono::steady_clock;

struct Registration {
    uint32_t code;
    uint16_t usagePage;
    UsbGateCallback callback;
};

struct Delivery {
    uint32_t unitId;
    uint32_t kind;
    uint32_t value;
    std::vector<uint8_t> data;
};

// The operations are plain functions, so the keyboard they serve is process-wide.
struct Shared {
    std::mutex mutex;
    // DeliveryLoop waits on this for work or stop, drain() for idleness. With two kinds of waiter,
    // a notify_one could wake the wrong one, hence notify_all throughout.
    std::condition_variable changed;
    vkbd::VirtualKeyboard keyboard;
    bool plugged = false;
    bool stop = false;
    uint32_t nextUnitId = 1;
    std::map<uint32_t, Registration> registrations;
    // Keyed by due time, so a later answer with a shorter delay overtakes an earlier one. Entries
    // due at the same instant keep their order of insertion.
    std::multimap<Clock::time_point, Delivery> queue;
    bool delivering = false;
    std::vector<vkbd::Report> received;
    int statusWrites = 0;
    bool stripEcho = false;
    // Runs with mutex held, so a hook must use the keyboard reference it is given; calling an
    // InProcessKeyboard method would lock the mutex a second time on the same thread.
    std::function<void(size_t, vkbd::VirtualKeyboard&)> onReport;
    // Held while a callback runs, so that a cancelled registration is never called afterwards.
    std::recursive_mutex callbackMutex;
    std::thread thread;
};

Shared* shared = nullptr;

bool IsKeyboard(const UsbGateDeviceMatch* match) {
    return match && match->vendorId == USBGATE_VENDOR_ID && match->productId == USBGATE_PRODUCT_ID;
}

// Callers hold shared->mutex.
void QueueToPage(uint16_t usagePage, uint32_t kind, uint32_t value, std::vector<uint8_t> data,
                 std::chrono::milliseconds delay = {}) {
    // Each registration on the page gets its own copy: two reads turn one answer into two
    // deliveries, and with no read registered the data is dropped.
    for (auto& [id, reg] : shared->registrations)
        if (reg.usagePage == usagePage) shared->queue.emplace(Clock::now() + delay, Delivery{id, kind, value, data});
    shared->changed.notify_all();
}

void SetPlugged(bool plugged) {
    if (shared->plugged == plugged) return;
    shared->plugged = plugged;
    for (uint16_t page : {uint16_t{USBGATE_CTRL_USAGE_PAGE}, uint16_t{USBGATE_CONS_USAGE_PAGE}})
        QueueToPage(page, USBGATE_EVENT_DEVICES_CHANGED, plugged ? 1 : 0, {});
}

void DeliveryLoop() {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (shared->stop) return;
        if (shared->queue.empty()) {
            shared->changed.wait(lock);
            continue;
        }
        auto first = shared->queue.begin();
        // A new entry may be due before the one slept for: with the head due in 1100 ms, an answer
        // queued with 300 ms wakes the loop, which looks at the head again. Only this thread
        // erases entries, so the key waited on stays valid.
        if (first->first > Clock::now()) {
            shared->changed.wait_until(lock, first->first);
            continue;
        }
        Delivery d = std::move(first->second);
        shared->queue.erase(first);
        auto reg = shared->registrations.find(d.unitId);
        if (reg == shared->registrations.end()) continue;
        Registration r = reg->second;
        // Set in the same locked stretch as the erase; otherwise drain() could find the queue
        // empty and return before the callback has run.
        shared->delivering = true;
        // A callback may itself call an operation, and those lock mutex, so it cannot stay held
        // here.
        lock.unlock();
        {
            std::lock_guard callbackLock(shared->callbackMutex);
            UsbGateRegistration record{r.code, d.unitId};
            UsbGateReport report{static_cast<uint32_t>(d.data.size()), 0, d.data.data()};
            // A consumer report travels in event.report, a control-page report as raw bytes in
            // event.data; a device change leaves both null. All of it points to locals, valid only
            // until the callback returns.
            UsbGateEvent event{d.kind, d.value, &record, nullptr, nullptr};
            if (d.kind == USBGATE_EVENT_REPORT && r.usagePage == USBGATE_CONS_USAGE_PAGE) event.report = &report;
            else if (d.kind == USBGATE_EVENT_REPORT) event.data = d.data.data();
            r.callback(&event);
        }
        lock.lock();
        shared->delivering = false;
        shared->changed.notify_all();
    }
}

int OpInit(int) { return 1; }
int OpEnd() { return 1; }
int OpDebug(int) { return 0; }
int OpDeleteByHandle(void*) { return 0; }

int OpDeviceCount(const UsbGateDeviceMatch* match, UsbGateCallback, uint32_t, UsbGateRequestTag tag, uint32_t*) {
    if (tag != UsbGateComputeTag(match, nullptr, 0, nullptr, 0)) return 0;
    std::lock_guard lock(shared->mutex);
    return IsKeyboard(match) && shared->plugged ? 1 : 0;
}

int OpWriteOne(const UsbGateDeviceMatch* match, UsbGateCallback, uint32_t, const uint8_t* data, uint32_t length,
               UsbGateRequestTag tag, uint32_t*) {
    if (!data || tag != UsbGateComputeTag(match, nullptr, 0, data, length)) return 0;
    std::lock_guard lock(shared->mutex);
    if (!IsKeyboard(match) || !shared->plugged || match->usagePage != USBGATE_CTRL_USAGE_PAGE) return 0;
    // Must come before the push_back, which makes the first report index 0, and before Command, so
    // that faults set by the hook already act on this report.
    if (shared->onReport) shared->onReport(shared->received.size(), shared->keyboard);
    shared->received.push_back(vkbd::PadReport(data, length));
    vkbd::CommandOutcome outcome = shared->keyboard.Command(data, length);
    if (outcome.answer && shared->stripEcho) {
        std::fill(outcome.answer->begin() + 4, outcome.answer->begin() + 7, uint8_t{0});
        vkbd::SealPacket(*outcome.answer);
    }
    // No answer means no round, a duplicate means two, both with the same delay.
    for (int copies = outcome.duplicate ? 2 : 1; outcome.answer && copies > 0; --copies)
        QueueToPage(USBGATE_CTRL_USAGE_PAGE, USBGATE_EVENT_REPORT, vkbd::kReportSize,
                    {outcome.answer->begin(), outcome.answer->end()}, outcome.delay);
    // The queue is not cleared here, so an answer queued above is still delivered after the
    // unplug; if it was delayed, the change event arrives first.
    if (outcome.unplug || outcome.bootMode) SetPlugged(false);
    return 1;  // as libUsbGate answers an accepted report
}

// Succeeds while unplugged too, so that a read registered early hears the plug event. The
// registration serves any number of deliveries until OpDelete erases it.
int OpAsyncRead(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code, UsbGateRequestTag tag,
                uint32_t* idOut) {
    if (!callback || tag != UsbGateComputeTag(match, callback, code, nullptr, 0)) return 0;
    std::lock_guard lock(shared->mutex);
    uint32_t id = shared->nextUnitId++;
    shared->registrations[id] = {code, match->usagePage, callback};
    if (idOut) *idOut = id;
    return 1;
}

// Hands out an id but registers nothing, so the callback is never called. Writes are counted and
// accepted while unplugged; only a plugged keyboard sees the data.
int OpStatusWrite(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code, const uint8_t* data,
                  uint32_t length, UsbGateRequestTag tag, uint32_t* idOut) {
    if (tag != UsbGateComputeTag(match, callback, code, data, length)) return 0;
    std::lock_guard lock(shared->mutex);
    uint32_t id = shared->nextUnitId++;
    if (idOut) *idOut = id;
    ++shared->statusWrites;
    if (shared->plugged) shared->keyboard.Status(data, length);
    return 1;
}

// The two locks are taken one after the other, never together: a running callback holds
// callbackMutex and may want mutex, so holding both here could deadlock. An unknown non-zero id
// still returns 1.
int OpDelete(uint32_t unitId) {
    if (unitId == 0) return 0;
    {
        std::lock_guard lock(shared->mutex);
        shared->registrations.erase(unitId);
    }
    // A callback of this registration that runs right now finishes before we return.
    std::lock_guard callbackLock(shared->callbackMutex);
    return 1;
}

int OpUnused(const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, const uint8_t*, uint32_t, UsbGateRequestTag,
             uint32_t*) {
    return 0;
}
int OpStatusGet(const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, uint8_t*, uint32_t, UsbGateRequestTag,
                uint32_t*) {
    return 0;
}

}  // namespace

// Shared must exist before the thread starts, since DeliveryLoop locks its mutex first thing; the
// binding goes in last, when its operations have something to work on.
InProcessKeyboard::InProcessKeyboard() {
    shared = new Shared;
    shared->thread = std::thread(DeliveryLoop);
    UsbGateBinding b;
    b.Init = OpInit;
    b.End = OpEnd;
    b.RequestGetDeviceCount = OpDeviceCount;
    b.RequestWriteOne = OpWriteOne;
    b.RequestAsyncRead = OpAsyncRead;
    b.RequestStatusWrite = OpStatusWrite;
    b.DeleteRequestFromUnitId = OpDelete;
    b.Debug = OpDebug;
    b.DeleteRequestFromHandle = OpDeleteByHandle;
    b.RequestWrite = OpUnused;
    b.RequestStatusGet = OpStatusGet;
    b.RequestStatusSetFeature = OpUnused;
    InstallUsbGate(b);
}

// stop is set under the mutex so the loop cannot miss it between its check and its wait. The lock
// is released before join because the thread needs it to leave; entries still queued are dropped.
InProcessKeyboard::~InProcessKeyboard() {
    {
        std::lock_guard lock(shared->mutex);
        shared->stop = true;
        shared->changed.notify_all();
    }
    shared->thread.join();
    InstallUsbGate(UsbGateBinding{});
    delete shared;
    shared = nullptr;
}

void InProcessKeyboard::plug() {
    std::lock_guard lock(shared->mutex);
    SetPlugged(true);
}

void InProcessKeyboard::unplug() {
    std::lock_guard lock(shared->mutex);
    SetPlugged(false);
}

bool InProcessKeyboard::plugged() const {
    std::lock_guard lock(shared->mutex);
    return shared->plugged;
}

void InProcessKeyboard::consumerEvent(uint16_t code) {
    std::lock_guard lock(shared->mutex);
    auto report = vkbd::ConsumerEventReport(code);
    QueueToPage(USBGATE_CONS_USAGE_PAGE, USBGATE_EVENT_REPORT, 2, {report.begin(), report.end()});
}

// Also sits out pending latencies: an answer due in 1100 ms holds it that long. Must not be called
// from a callback, during which delivering stays true.
void InProcessKeyboard::drain() {
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [] { return shared->queue.empty() && !shared->delivering; });
}

void InProcessKeyboard::withKeyboard(const std::function<void(vkbd::VirtualKeyboard&)>& f) {
    std::lock_guard lock(shared->mutex);
    f(shared->keyboard);
}

vkbd::Memory InProcessKeyboard::memory() {
    std::lock_guard lock(shared->mutex);
    return shared->keyboard.memory();
}

std::vector<vkbd::Report> InProcessKeyboard::received() {
    std::lock_guard lock(shared->mutex);
    return shared->received;
}

size_t InProcessKeyboard::receivedCount() {
    std::lock_guard lock(shared->mutex);
    return shared->received.size();
}

void InProcessKeyboard::clearReceived() {
    std::lock_guard lock(shared->mutex);
    shared->received.clear();
}

void InProcessKeyboard::onReport(std::function<void(size_t, vkbd::VirtualKeyboard&)> hook) {
    std::lock_guard lock(shared->mutex);
    shared->onReport = std::move(hook);
}

void InProcessKeyboard::stripEcho(bool strip) {
    std::lock_guard lock(shared->mutex);
    shared->stripEcho = strip;
}

int InProcessKeyboard::statusWrites() {
    std::lock_guard lock(shared->mutex);
    return shared->statusWrites;
}

}  // namespace keyvane::test
