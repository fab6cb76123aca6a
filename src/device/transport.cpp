#include "device/transport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "device/device_link.h"
#include "device/owed_answers.h"
#include "device/presence.h"
#include "device/usbgate_binding.h"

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
    Clock::time_point sentAt{};  // when the write of the report now waiting for its answer returned
    // The request the slot waits for: every send of one request (its resends) carries the same
    // serial, and only an answer to one of them is taken.
    uint64_t request = 0;
    uint64_t nextRequest = 0;

    // The sends whose answers are still owed, and the last answer taken.
    OwedAnswers owed{TransportTiming{}.owedHorizon};
    // Counts removals of the keyboard and stops of the device link; a waiting exchange gives
    // up when it changes.
    uint64_t interruptions = 0;

    // A series of exchanges in flight (ExchangeSeries). While the answers come back clean, the
    // callback records each one and sends the next request itself: waking the waiting thread
    // for every answer costs tens of microseconds on a busy or virtual machine, for each of a
    // transfer's hundred packets, and the keyboard waits idle meanwhile. Anything else (a lost, mismatched or marked answer, a refused write) ends the
    // run, and the waiting thread goes on with the rules of a single exchange.
    struct Series {
        bool running = false;
        bool finished = false;     // every request was answered cleanly
        bool writeRefused = false;  // the library refused the request at current
        bool writing = false;       // the callback is sending the next request
        bool waiterOnWrite = false;  // the waiting thread waits for that write to return
        bool fenceNeeded = false;    // stopped before the request at current: it needs a fence first
        std::span<const Report> requests;
        std::span<Report> answers;
        size_t current = 0;  // the request waiting for its answer
        uint64_t interruptionsAtStart = 0;
    } series;
};

Transport transport;


// An answer the exchange accepts at once: it repeats the command byte and carries no marker.
bool IsCleanAnswer(const Report& request, const Report& answer) {
    return answer[3] == request[3] && answer[7] != kStatusBusy && answer[7] != kStatusRefused;
}

int WriteCommandReport(const Report& buffer) {
    const UsbGateBinding& gate = Gate();
    if (!gate.RequestWriteOne) return kExchangeNotSent;
    UsbGateDeviceMatch match = CommandMatch();
    UsbGateRequestTag tag = UsbGateComputeTag(&match, nullptr, 0, buffer.data(), buffer.size());
    return gate.RequestWriteOne(&match, nullptr, 0, buffer.data(), static_cast<uint32_t>(buffer.size()), tag,
                                nullptr);
}

// Opens the answer slot for one report. Anything that arrived before, an answer to an earlier
// attempt or exchange that came too late, is dropped here. Called with slotMutex held.
void ArmSlotLocked() {
    transport.pending = true;
    transport.answered = false;
    transport.answerLength = 0;
}

void DisarmSlot() {
    std::lock_guard lock(transport.slotMutex);
    transport.pending = false;
    transport.answered = false;
}

TransportTiming timing;

// Records a send of the request the slot waits for, before its write: the answer may arrive
// before the write returns. Returns the send's id.
uint64_t OweAnswerLocked(const Report& buffer) { return transport.owed.owe(buffer, transport.request, Clock::now()); }

void ForgetSend(uint64_t id) {
    std::lock_guard lock(transport.slotMutex);
    transport.owed.forget(id);
}

// Settles which send an arriving answer belongs to. True when it belongs to the request the slot
// waits for.
bool AttributeAnswerLocked(const Report& answer) {
    return transport.owed.attribute(answer, Clock::now()) == transport.request;
}

}  // namespace

void InterruptExchanges() {
    {
        std::lock_guard lock(transport.slotMutex);
        ++transport.interruptions;
        // A keyboard that went away owes nothing; the next one may answer differently.
        transport.owed.forgetAll();
    }
    transport.slotChanged.notify_all();
}

namespace {

// What one attempt came to.
struct Attempt {
    // kFenceNeeded: a series stopped before a request that a copy of the last answer could pass for.
    enum Outcome { kAnswered, kNoAnswer, kInterrupted, kNotSent, kFenceNeeded } outcome = kNoAnswer;
    Report answer{};
    size_t length = 0;
};

// Waits, with lock holding slotMutex, until settled() or until the report in flight has waited
// its full time from the return of its write; a series moves sentAt on with every report it
// sends, and no wait runs out while the callback is still writing the next one.
template <typename Settled>
void WaitForSlot(std::unique_lock<std::mutex>& lock, Settled settled) {
    while (!settled()) {
        if (transport.series.writing) {
            transport.series.waiterOnWrite = true;
            transport.slotChanged.wait(lock, [&] { return settled() || !transport.series.writing; });
            transport.series.waiterOnWrite = false;
            continue;
        }
        const Clock::time_point deadline = transport.sentAt + timing.answerWait;
        if (Clock::now() >= deadline) return;
        transport.slotChanged.wait_until(lock, deadline);
    }
}

// Takes what the report in flight came to and closes the slot. Called with slotMutex held, once
// the wait has settled or run out.
Attempt TakeAttemptLocked(uint64_t interruptionsAtStart) {
    Attempt attempt;
    // An answer that arrived counts even when the keyboard went away right after it.
    if (transport.answered) {
        attempt.outcome = Attempt::kAnswered;
        attempt.answer = transport.answer;
        attempt.length = transport.answerLength;
    } else if (transport.interruptions != interruptionsAtStart) {
        attempt.outcome = Attempt::kInterrupted;
    }
    transport.pending = false;
    transport.answered = false;
    return attempt;
}

// Sends buffer once and waits for its answer.
Attempt RunAttempt(const Report& buffer, uint64_t interruptionsAtStart) {
    uint64_t send;
    {
        std::lock_guard lock(transport.slotMutex);
        ArmSlotLocked();
        send = OweAnswerLocked(buffer);
    }
    if (WriteCommandReport(buffer) <= 0) {
        ForgetSend(send);
        DisarmSlot();
        return {Attempt::kNotSent};
    }
    std::unique_lock lock(transport.slotMutex);
    transport.sentAt = Clock::now();
    WaitForSlot(lock, [&] { return transport.answered || transport.interruptions != interruptionsAtStart; });
    return TakeAttemptLocked(interruptionsAtStart);
}

// The rules of one exchange, from what its first attempt came to: up to three attempts, a new
// one after a lost or mismatched answer, and after a marked one with a pause first; the result
// as Exchange gives it.
int FinishExchange(const Report& buffer, Attempt attempt, uint64_t interruptionsAtStart, Attempt& final) {
    for (int attempts = 1;; ++attempts) {
        if (attempt.outcome == Attempt::kNotSent) return kExchangeNotSent;
        if (attempt.outcome == Attempt::kInterrupted) return kExchangeNoKeyboard;
        bool retry;
        if (attempt.outcome == Attempt::kNoAnswer || attempt.answer[3] != buffer[3]) {
            if (attempts >= kExchangeAttempts) return kExchangeNoAnswer;
            retry = true;
        } else {
            retry = !IsCleanAnswer(buffer, attempt.answer) && attempts < kExchangeAttempts;
        }
        if (!retry) {
            final = attempt;
            return kExchangeAnswered;
        }
        std::this_thread::sleep_for(timing.retryPause);
        // A device link stopped during the pause has no answer to wait for.
        if (DeviceLinkStopping()) return kExchangeNoKeyboard;
        attempt = RunAttempt(buffer, interruptionsAtStart);
    }
}

// Called with slotMutex held for each answer while a series runs: a clean answer to the request
// in flight is recorded and the slot stays armed for the next request, which is returned for the
// caller to send. Otherwise the series stops and the answer is left to the waiting thread.
std::optional<Report> ContinueSeriesLocked(const Report& answer) {
    Transport::Series& run = transport.series;
    if (!run.running) return std::nullopt;
    if (!IsCleanAnswer(run.requests[run.current], answer) || transport.interruptions != run.interruptionsAtStart ||
        DeviceLinkStopping()) {
        run.running = false;
        return std::nullopt;
    }
    run.answers[run.current] = answer;
    if (++run.current == run.requests.size()) {
        run.running = false;
        run.finished = true;
        transport.pending = false;
        return std::nullopt;
    }
    if (transport.owed.needsFence(run.requests[run.current])) {
        run.running = false;
        run.fenceNeeded = true;
        transport.pending = false;
        return std::nullopt;
    }
    ArmSlotLocked();
    transport.request = ++transport.nextRequest;
    run.writing = true;
    return run.requests[run.current];
}

}  // namespace

void StoreAnswer(const uint8_t* data, size_t length) {
    std::optional<Report> next;
    uint64_t send = 0;
    {
        std::lock_guard lock(transport.slotMutex);
        const size_t n = data ? std::min(length, kReportSize) : 0;
        Report answer{};
        if (n) std::memcpy(answer.data(), data, n);
        // Only an exchange that waits takes an answer, only an answer to its own request, and
        // only the first one of its attempt. Whatever else arrives settles what is owed, which
        // an exchange about to start may be waiting for.
        if (!AttributeAnswerLocked(answer) || !transport.pending || transport.answered) {
            transport.slotChanged.notify_all();
            return;
        }
        next = ContinueSeriesLocked(answer);
        if (next) send = OweAnswerLocked(*next);
        if (!next && !transport.series.finished && !transport.series.fenceNeeded) {
            transport.answer = answer;
            transport.answerLength = n;
            transport.answered = true;
        }
    }
    // The next request of a series goes out from here, from a copy: the waiting thread does not
    // leave while writing is set, so the series' memory is never touched after it returned.
    const bool refused = next && WriteCommandReport(*next) <= 0;
    if (next) {
        std::lock_guard lock(transport.slotMutex);
        transport.series.writing = false;
        if (refused) {
            transport.owed.forget(send);
            transport.series.running = false;
            transport.series.writeRefused = true;
            transport.pending = false;
        } else {
            transport.sentAt = Clock::now();
            // The thread keeps sleeping unless its wait ran out during the write.
            if (transport.series.running && !transport.series.waiterOnWrite) return;
        }
    }
    transport.slotChanged.notify_all();
}

namespace {

// Runs the series from first on until it finishes or stops. True when every request from first
// on was answered cleanly; otherwise index is the request it stopped at and attempt what that
// request's first attempt came to.
bool RunSeries(std::span<const Report> requests, std::span<Report> answers, size_t first,
               uint64_t interruptionsAtStart, size_t& index, Attempt& attempt) {
    uint64_t send;
    {
        std::lock_guard lock(transport.slotMutex);
        transport.series = {};
        transport.series.running = true;
        transport.series.requests = requests;
        transport.series.answers = answers;
        transport.series.current = first;
        transport.series.interruptionsAtStart = interruptionsAtStart;
        ArmSlotLocked();
        transport.request = ++transport.nextRequest;
        send = OweAnswerLocked(requests[first]);
    }
    const bool sent = WriteCommandReport(requests[first]) > 0;
    std::unique_lock lock(transport.slotMutex);
    Transport::Series& run = transport.series;
    if (sent) {
        transport.sentAt = Clock::now();
    } else {
        transport.owed.forget(send);
        run.running = false;
        run.writeRefused = true;
    }
    WaitForSlot(lock, [&] {
        return run.finished || run.writeRefused || run.fenceNeeded || transport.answered ||
               transport.interruptions != interruptionsAtStart;
    });
    // From here on the callback leaves the series alone; one sending right now finishes first.
    run.running = false;
    transport.slotChanged.wait(lock, [&] { return !run.writing; });
    index = run.current;
    const bool finished = run.finished;
    if (run.writeRefused) {
        transport.pending = false;
        attempt = {Attempt::kNotSent};
    } else if (run.fenceNeeded) {
        transport.pending = false;
        attempt = {Attempt::kFenceNeeded};
    } else {
        attempt = TakeAttemptLocked(interruptionsAtStart);
    }
    run = {};
    return finished;
}

}  // namespace

UsbGateDeviceMatch CommandMatch() { return MakeMatch(USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE); }
UsbGateDeviceMatch ConsumerMatch() { return MakeMatch(USBGATE_CONS_USAGE_PAGE, USBGATE_CONS_USAGE); }
UsbGateDeviceMatch StatusMatch() { return MakeMatch(USBGATE_STAT_USAGE_PAGE, USBGATE_STAT_USAGE); }

void SetTransportTiming(const TransportTiming& value) {
    timing = value;
    std::lock_guard lock(transport.slotMutex);
    transport.owed.setHorizon(value.owedHorizon);
}

Report PadReport(std::span<const uint8_t> request) {
    Report buffer{};
    std::copy_n(request.begin(), std::min(request.size(), buffer.size()), buffer.begin());
    return buffer;
}

namespace {

// Takes the interruption count an exchange compares against. False when no answer can come: a
// stopped device link has cancelled the command read, or no keyboard is attached. The stop flag
// is set before the stop's interruption is counted: an exchange that took the count before it
// sees the interruption while waiting, one that took it after sees the flag here.
bool BeginExchange(uint64_t& interruptionsAtStart) {
    {
        std::lock_guard lock(transport.slotMutex);
        interruptionsAtStart = transport.interruptions;
    }
    return !DeviceLinkStopping() && DeviceCount() != 0;
}

// Waits, holding exchangeMutex, until no owed send could be taken for one of upcoming: until
// those answers arrived or count as lost. False when the keyboard went away or the link stopped
// meanwhile. Costs nothing unless an earlier request was sent more than once.
bool SettleOwed(std::span<const Report> upcoming, uint64_t interruptionsAtStart) {
    std::unique_lock lock(transport.slotMutex);
    for (;;) {
        if (DeviceLinkStopping() || transport.interruptions != interruptionsAtStart) return false;
        transport.owed.expire(Clock::now());
        const std::optional<Clock::time_point> until = transport.owed.settledAt(upcoming);
        if (!until) return true;
        transport.slotChanged.wait_until(lock, *until);
    }
}

// A new request for the slot: its sends share one serial.
void BeginRequest() {
    std::lock_guard lock(transport.slotMutex);
    transport.request = ++transport.nextRequest;
}

// Called holding exchangeMutex before next goes out. When a second copy of the last answer could
// pass for next's answer, a fence goes first: a request of another command. The keyboard answers
// in order, so once the fence is answered every copy of earlier answers has arrived, and one that
// still comes names a command no request waits for. kExchangeAnswered, or the fence's result.
int FenceBefore(const Report& next, uint64_t interruptionsAtStart) {
    Report fence;
    {
        std::unique_lock lock(transport.slotMutex);
        for (;;) {
            if (DeviceLinkStopping() || transport.interruptions != interruptionsAtStart)
                return kExchangeNoKeyboard;
            transport.owed.expire(Clock::now());
            if (!transport.owed.needsFence(next)) return kExchangeAnswered;
            if (const std::optional<Report> request = transport.owed.fenceFor(next)) {
                fence = *request;
                break;
            }
            // Every read has a send owed: wait until the oldest one's answer counts as lost.
            transport.slotChanged.wait_until(lock, transport.owed.oldestLostAt());
        }
    }
    BeginRequest();
    Attempt final;
    return FinishExchange(fence, RunAttempt(fence, interruptionsAtStart), interruptionsAtStart, final);
}

void CopyAnswer(const Attempt& final, std::span<uint8_t> response, size_t& lengthOut) {
    std::fill(response.begin(), response.end(), uint8_t{0});
    lengthOut = std::min(final.length, response.size());
    std::copy_n(final.answer.begin(), lengthOut, response.begin());
}

}  // namespace

int Exchange(std::span<const uint8_t> request, std::span<uint8_t> response, size_t& lengthOut) {
    lengthOut = 0;
    uint64_t interruptionsAtStart;
    if (!BeginExchange(interruptionsAtStart)) return kExchangeNoKeyboard;
    const Report buffer = PadReport(request);

    std::lock_guard serial(transport.exchangeMutex);
    if (const int fenced = FenceBefore(buffer, interruptionsAtStart); fenced != kExchangeAnswered) return fenced;
    if (!SettleOwed({&buffer, 1}, interruptionsAtStart)) return kExchangeNoKeyboard;
    BeginRequest();
    Attempt final;
    const int result = FinishExchange(buffer, RunAttempt(buffer, interruptionsAtStart), interruptionsAtStart, final);
    if (result == kExchangeAnswered) CopyAnswer(final, response, lengthOut);
    return result;
}

int ExchangeSeries(std::span<const Report> requests, std::span<Report> answers, size_t& completed) {
    completed = 0;
    if (requests.empty()) return kExchangeAnswered;
    if (answers.size() < requests.size()) return kExchangeNotSent;
    uint64_t interruptionsAtStart;
    if (!BeginExchange(interruptionsAtStart)) return kExchangeNoKeyboard;

    std::lock_guard serial(transport.exchangeMutex);
    for (size_t first = 0; first < requests.size();) {
        size_t index = 0;
        Attempt attempt;
        completed = first;
        if (const int fenced = FenceBefore(requests[first], interruptionsAtStart); fenced != kExchangeAnswered)
            return fenced;
        if (!SettleOwed(requests.subspan(first), interruptionsAtStart)) return kExchangeNoKeyboard;
        if (RunSeries(requests, answers, first, interruptionsAtStart, index, attempt)) break;
        completed = index;
        if (attempt.outcome == Attempt::kFenceNeeded) {
            first = index;
            continue;
        }
        // A refused write usually means the keyboard has just gone, which a single exchange
        // would have seen before writing.
        if (attempt.outcome == Attempt::kNotSent)
            return DeviceLinkStopping() || DeviceCount() == 0 ? kExchangeNoKeyboard : kExchangeNotSent;
        Attempt final;
        const int result = FinishExchange(requests[index], attempt, interruptionsAtStart, final);
        if (result != kExchangeAnswered) return result;
        answers[index] = final.answer;
        if (!IsCleanAnswer(requests[index], final.answer)) return kExchangeAnswered;
        first = index + 1;
        // The series goes on as a new exchange would start.
        if (first < requests.size() && !BeginExchange(interruptionsAtStart)) return kExchangeNoKeyboard;
    }
    completed = requests.size();
    return kExchangeAnswered;
}

int SendReport(std::span<const uint8_t> request) { return WriteCommandReport(PadReport(request)); }

void ResetExchanges() {
    std::lock_guard lock(transport.slotMutex);
    transport.pending = false;
    transport.answered = false;
    transport.owed.forgetAll();
}

}  // namespace keyvane
