#include "device/transport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "device/command_set.h"
#include "device/device_link.h"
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

    // Sends whose answers have not arrived, oldest first. The keyboard answers in order, so an
    // answer belongs to the oldest owed send it can belong to; sends before that one lost their
    // answers. A resend leaves the first send's answer owed: taking it for the next request
    // would shift every later answer by one.
    struct Send {
        std::array<uint8_t, 4> key;  // command, length, address of the request
        Clock::time_point at;
        uint64_t request;
        uint64_t id;
    };
    std::deque<Send> owed;
    uint64_t nextSend = 0;
    // The keyboard promises only the command byte in its answers. Once one of its answers has
    // repeated a request's length and non-zero address, the keyboard is known to echo them, and
    // they tell apart answers to requests with the same command.
    bool echoesKey = false;
    // The send whose answer was taken last, and whether that answer repeated its length and
    // non-zero address. Until an answer to a later send arrives, a second copy of that answer
    // may still come (a keyboard, hub or driver that delivers one answer twice), and it carries
    // what the first copy carried.
    struct Answered {
        std::array<uint8_t, 4> key;
        bool echoed;
    };
    std::optional<Answered> lastAnswered;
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
    if (!gate.RequestWriteOne) return -1;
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

std::array<uint8_t, 4> KeyOf(const Report& report) { return {report[3], report[4], report[5], report[6]}; }

// Whether an answer may be the answer to a send with key. Length and address are compared only
// once the keyboard is known to echo them. From then on an answer without them (zero) fits only
// as a busy or refusal marker, which hands over no data: a data answer that could belong to any
// send of its command is not taken.
bool AnswerFits(const std::array<uint8_t, 4>& key, const Report& answer) {
    if (answer[3] != key[0]) return false;
    if (!transport.echoesKey) return true;
    if (answer[4] == 0 && answer[5] == 0 && answer[6] == 0)
        return answer[7] == kStatusBusy || answer[7] == kStatusRefused || (key[1] == 0 && key[2] == 0 && key[3] == 0);
    return answer[4] == key[1] && answer[5] == key[2] && answer[6] == key[3];
}

// Whether an answer to an owed send could not be told from the answer to request.
bool Indistinguishable(const std::array<uint8_t, 4>& key, const Report& request) {
    if (key[0] != request[3]) return false;
    return !transport.echoesKey || (key[1] == request[4] && key[2] == request[5] && key[3] == request[6]);
}

void ForgetOwedLocked() {
    transport.owed.clear();
    transport.echoesKey = false;
    transport.lastAnswered.reset();
}

// Whether an answer still to come could pass for the answer to next: a second copy of the last
// answer taken, or the answer to an owed send of next's command (an answer that repeats only the
// command byte fits any request of its command). Session commands are left out: their answers
// carry nothing but the command byte and status.
bool NeedsFenceLocked(const Report& next) {
    if (next[3] == CmdOpenSession || next[3] == CmdCloseSession) return false;
    if (std::any_of(transport.owed.begin(), transport.owed.end(),
                    [&](const Transport::Send& s) { return s.key[0] == next[3]; }))
        return true;
    const auto& last = transport.lastAnswered;
    if (!last || last->key[0] != next[3]) return false;
    const bool sameKey = last->key[1] == next[4] && last->key[2] == next[5] && last->key[3] == next[6];
    return !(transport.echoesKey && last->echoed && !sameKey);
}

void ExpireOwedLocked(Clock::time_point now) {
    while (!transport.owed.empty() && now - transport.owed.front().at >= timing.owedHorizon) transport.owed.pop_front();
}

// Records a send of the request the slot waits for, before its write: the answer may arrive
// before the write returns. Returns the send's id.
uint64_t OweAnswerLocked(const Report& buffer) {
    const uint64_t id = ++transport.nextSend;
    transport.owed.push_back({KeyOf(buffer), Clock::now(), transport.request, id});
    return id;
}

// A write the library refused: no answer is owed for it.
void ForgetSendLocked(uint64_t id) {
    std::erase_if(transport.owed, [id](const Transport::Send& s) { return s.id == id; });
}

void ForgetSend(uint64_t id) {
    std::lock_guard lock(transport.slotMutex);
    ForgetSendLocked(id);
}

// Settles which send an arriving answer belongs to and removes it, with the sends before it,
// from the owed ones. True when it belongs to the request the slot waits for. An answer that
// fits no owed send but names the command of one is a late or repeated answer to a request no
// longer owed, and is dropped; one that names no owed command is a damaged answer, which the
// request of the oldest send sees as a mismatch.
bool AttributeAnswerLocked(const Report& answer) {
    auto& owed = transport.owed;
    ExpireOwedLocked(Clock::now());
    auto it = std::find_if(owed.begin(), owed.end(), [&](const Transport::Send& s) { return AnswerFits(s.key, answer); });
    uint64_t request;
    if (it != owed.end()) {
        request = it->request;
        const bool repeatsKey = it->key[1] == answer[4] && it->key[2] == answer[5] && it->key[3] == answer[6];
        if (repeatsKey && (answer[5] | answer[6])) transport.echoesKey = true;
        transport.lastAnswered = Transport::Answered{it->key, repeatsKey && (answer[4] | answer[5] | answer[6])};
        owed.erase(owed.begin(), it + 1);
    } else if (owed.empty() ||
               std::any_of(owed.begin(), owed.end(), [&](const Transport::Send& s) { return s.key[0] == answer[3]; }) ||
               (transport.lastAnswered && transport.lastAnswered->key[0] == answer[3])) {
        // A late answer, or a second copy of the last one taken.
        return false;
    } else {
        // Which send it answered cannot be known, so every send stays owed: one whose answer is
        // merely late must not drop out of view, or its answer would be taken for a later one.
        request = owed.front().request;
    }
    return request == transport.request;
}

}  // namespace

void InterruptExchanges() {
    {
        std::lock_guard lock(transport.slotMutex);
        ++transport.interruptions;
        // A keyboard that went away owes nothing; the next one may answer differently.
        ForgetOwedLocked();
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
        if (attempt.outcome == Attempt::kNotSent) return -1;
        if (attempt.outcome == Attempt::kInterrupted) return 0;
        bool retry;
        if (attempt.outcome == Attempt::kNoAnswer || attempt.answer[3] != buffer[3]) {
            if (attempts >= kExchangeAttempts) return -2;
            retry = true;
        } else {
            retry = !IsCleanAnswer(buffer, attempt.answer) && attempts < kExchangeAttempts;
        }
        if (!retry) {
            final = attempt;
            return 1;
        }
        std::this_thread::sleep_for(timing.retryPause);
        // A device link stopped during the pause has no answer to wait for.
        if (DeviceLinkStopping()) return 0;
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
    if (NeedsFenceLocked(run.requests[run.current])) {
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
            ForgetSendLocked(send);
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
        ForgetSendLocked(send);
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

void SetTransportTiming(const TransportTiming& value) { timing = value; }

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
        ExpireOwedLocked(Clock::now());
        std::optional<Clock::time_point> until;
        for (const Transport::Send& s : transport.owed)
            for (const Report& r : upcoming)
                if (Indistinguishable(s.key, r)) {
                    until = s.at + timing.owedHorizon;
                    break;
                }
        if (!until) return true;
        transport.slotChanged.wait_until(lock, *until);
    }
}

// A new request for the slot: its sends share one serial.
void BeginRequest() {
    std::lock_guard lock(transport.slotMutex);
    transport.request = ++transport.nextRequest;
}

// A read the keyboard answers at once and that changes nothing, with a command that neither
// next, the last answer nor an owed send has; nothing when every such read has a send owed.
// Called with slotMutex held.
std::optional<Report> FenceRequest(const Report& next) {
    const auto taken = [&](uint8_t command) {
        return command == next[3] || (transport.lastAnswered && transport.lastAnswered->key[0] == command) ||
               std::any_of(transport.owed.begin(), transport.owed.end(),
                           [&](const Transport::Send& s) { return s.key[0] == command; });
    };
    for (uint8_t command : {CmdReadDeviceInfo, CmdReadParameters, CmdReadKeyActions, CmdReadMacroMemory,
                            CmdReadKeyColours, CmdReadDefaultKeyActions}) {
        if (taken(command)) continue;
        const DevicePacket packet =
            MakeRequest(command, command == CmdReadDeviceInfo ? sizeof(DeviceInfoBlock) : 1, 0);
        return PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet});
    }
    return std::nullopt;
}

// Called holding exchangeMutex before next goes out. When a second copy of the last answer could
// pass for next's answer, a fence goes first: a request of another command. The keyboard answers
// in order, so once the fence is answered every copy of earlier answers has arrived, and one that
// still comes names a command no request waits for. 1, or the fence's result as Exchange gives it.
int FenceBefore(const Report& next, uint64_t interruptionsAtStart) {
    Report fence;
    {
        std::unique_lock lock(transport.slotMutex);
        for (;;) {
            if (DeviceLinkStopping() || transport.interruptions != interruptionsAtStart) return 0;
            ExpireOwedLocked(Clock::now());
            if (!NeedsFenceLocked(next)) return 1;
            if (const std::optional<Report> request = FenceRequest(next)) {
                fence = *request;
                break;
            }
            // Every read has a send owed: wait until the oldest one's answer counts as lost.
            transport.slotChanged.wait_until(lock, transport.owed.front().at + timing.owedHorizon);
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
    if (!BeginExchange(interruptionsAtStart)) return 0;
    const Report buffer = PadReport(request);

    std::lock_guard serial(transport.exchangeMutex);
    if (const int fenced = FenceBefore(buffer, interruptionsAtStart); fenced != 1) return fenced;
    if (!SettleOwed({&buffer, 1}, interruptionsAtStart)) return 0;
    BeginRequest();
    Attempt final;
    const int result = FinishExchange(buffer, RunAttempt(buffer, interruptionsAtStart), interruptionsAtStart, final);
    if (result == 1) CopyAnswer(final, response, lengthOut);
    return result;
}

int ExchangeSeries(std::span<const Report> requests, std::span<Report> answers, size_t& completed) {
    completed = 0;
    if (requests.empty()) return 1;
    if (answers.size() < requests.size()) return -1;
    uint64_t interruptionsAtStart;
    if (!BeginExchange(interruptionsAtStart)) return 0;

    std::lock_guard serial(transport.exchangeMutex);
    for (size_t first = 0; first < requests.size();) {
        size_t index = 0;
        Attempt attempt;
        completed = first;
        if (const int fenced = FenceBefore(requests[first], interruptionsAtStart); fenced != 1) return fenced;
        if (!SettleOwed(requests.subspan(first), interruptionsAtStart)) return 0;
        if (RunSeries(requests, answers, first, interruptionsAtStart, index, attempt)) break;
        completed = index;
        if (attempt.outcome == Attempt::kFenceNeeded) {
            first = index;
            continue;
        }
        // A refused write usually means the keyboard has just gone, which a single exchange
        // would have seen before writing.
        if (attempt.outcome == Attempt::kNotSent) return DeviceLinkStopping() || DeviceCount() == 0 ? 0 : -1;
        Attempt final;
        const int result = FinishExchange(requests[index], attempt, interruptionsAtStart, final);
        if (result != 1) return result;
        answers[index] = final.answer;
        if (!IsCleanAnswer(requests[index], final.answer)) return 1;
        first = index + 1;
        // The series goes on as a new exchange would start.
        if (first < requests.size() && !BeginExchange(interruptionsAtStart)) return 0;
    }
    completed = requests.size();
    return 1;
}

int SendReport(std::span<const uint8_t> request) { return WriteCommandReport(PadReport(request)); }

void ResetExchanges() {
    std::lock_guard lock(transport.slotMutex);
    transport.pending = false;
    transport.answered = false;
    ForgetOwedLocked();
}

}  // namespace keyvane
