#include "device/exchange_engine.h"

#include <algorithm>
#include <cstring>

namespace keyvane {

bool ExchangeEngine::isCleanAnswer(const Report& request, const Report& answer) {
    return answer[3] == request[3] && answer[7] != kStatusBusy && answer[7] != kStatusRefused;
}

void ExchangeEngine::setTiming(const TransportTiming& timing) {
    std::lock_guard lock(slotMutex_);
    timing_ = timing;
    owed_.setHorizon(timing.owedHorizon);
}

// Opens the answer slot for one report. Anything that arrived before, an answer to an earlier
// attempt or exchange that came too late, is dropped here. Called with slotMutex_ held.
void ExchangeEngine::armSlotLocked() {
    pending_ = true;
    answered_ = false;
    answerLength_ = 0;
}

void ExchangeEngine::disarmSlot() {
    std::lock_guard lock(slotMutex_);
    pending_ = false;
    answered_ = false;
}

// Records a send of the request the slot waits for, before its write: the answer may arrive
// before the write returns. Returns the send's id.
uint64_t ExchangeEngine::oweAnswerLocked(const Report& request) { return owed_.owe(request, request_, clock_.now()); }

void ExchangeEngine::forgetSend(uint64_t id) {
    std::lock_guard lock(slotMutex_);
    owed_.forget(id);
}

void ExchangeEngine::interrupt() {
    {
        std::lock_guard lock(slotMutex_);
        ++interruptions_;
        // A keyboard that went away owes nothing; the next one may answer differently.
        owed_.forgetAll();
    }
    slotChanged_.notify_all();
}

void ExchangeEngine::reset() {
    std::lock_guard lock(slotMutex_);
    pending_ = false;
    answered_ = false;
    owed_.forgetAll();
}

void ExchangeEngine::onAnswer(const uint8_t* data, size_t length) {
    std::optional<Report> next;
    uint64_t send = 0;
    {
        std::lock_guard lock(slotMutex_);
        const size_t n = data ? std::min(length, kReportSize) : 0;
        Report answer{};
        if (n) std::memcpy(answer.data(), data, n);
        // Only an exchange that waits takes an answer, only an answer to its own request, and
        // only the first one of its attempt. Whatever else arrives settles what is owed, which
        // an exchange about to start may be waiting for.
        if (owed_.attribute(answer, clock_.now()) != request_ || !pending_ || answered_) {
            slotChanged_.notify_all();
            return;
        }
        next = continueSeriesLocked(answer);
        if (next) send = oweAnswerLocked(*next);
        if (!next && !series_.finished && !series_.fenceNeeded) {
            answer_ = answer;
            answerLength_ = n;
            answered_ = true;
        }
    }
    if (next && !sendNextOfSeries(*next, send)) return;
    slotChanged_.notify_all();
}

// Waits, with lock holding slotMutex_, until settled() or until the report in flight has waited
// its full time from the return of its write; a series moves sentAt_ on with every report it
// sends, and no wait runs out while onAnswer is still writing the next one.
void ExchangeEngine::waitForSlot(std::unique_lock<std::mutex>& lock, const std::function<bool()>& settled) {
    while (!settled()) {
        if (series_.writing) {
            series_.waiterOnWrite = true;
            slotChanged_.wait(lock, [&] { return settled() || !series_.writing; });
            series_.waiterOnWrite = false;
            continue;
        }
        const Clock::time_point deadline = sentAt_ + timing_.answerWait;
        if (clock_.now() >= deadline) return;
        clock_.waitUntil(lock, slotChanged_, deadline);
    }
}

// Takes what the report in flight came to and closes the slot. Called with slotMutex_ held, once
// the wait has settled or run out.
ExchangeEngine::Attempt ExchangeEngine::takeAttemptLocked(uint64_t interruptionsAtStart) {
    Attempt attempt;
    // An answer that arrived counts even when the keyboard went away right after it.
    if (answered_) {
        attempt.outcome = Attempt::kAnswered;
        attempt.answer = answer_;
        attempt.length = answerLength_;
    } else if (interruptions_ != interruptionsAtStart) {
        attempt.outcome = Attempt::kInterrupted;
    }
    pending_ = false;
    answered_ = false;
    return attempt;
}

// Sends request once and waits for its answer.
ExchangeEngine::Attempt ExchangeEngine::runAttempt(const Report& request, uint64_t interruptionsAtStart) {
    uint64_t send;
    {
        std::lock_guard lock(slotMutex_);
        armSlotLocked();
        send = oweAnswerLocked(request);
    }
    if (port_.write(request) <= 0) {
        forgetSend(send);
        disarmSlot();
        return {Attempt::kNotSent};
    }
    std::unique_lock lock(slotMutex_);
    sentAt_ = clock_.now();
    waitForSlot(lock, [&] { return answered_ || interruptions_ != interruptionsAtStart; });
    return takeAttemptLocked(interruptionsAtStart);
}

// The rules of one exchange, from what its first attempt came to: up to three attempts, a new
// one after a lost or mismatched answer, and after a marked one with a pause first; the result
// as Exchange gives it.
int ExchangeEngine::finishExchange(const Report& request, Attempt attempt, uint64_t interruptionsAtStart,
                                   Attempt& final) {
    for (int attempts = 1;; ++attempts) {
        if (attempt.outcome == Attempt::kNotSent) return kExchangeNotSent;
        if (attempt.outcome == Attempt::kInterrupted) return kExchangeNoKeyboard;
        bool retry;
        if (attempt.outcome == Attempt::kNoAnswer || attempt.answer[3] != request[3]) {
            if (attempts >= kExchangeAttempts) return kExchangeNoAnswer;
            retry = true;
        } else {
            retry = !isCleanAnswer(request, attempt.answer) && attempts < kExchangeAttempts;
        }
        if (!retry) {
            final = attempt;
            return kExchangeAnswered;
        }
        clock_.sleepFor(timing_.retryPause);
        // A device link stopped during the pause has no answer to wait for.
        if (port_.linkStopped()) return kExchangeNoKeyboard;
        attempt = runAttempt(request, interruptionsAtStart);
    }
}

// Takes the interruption count an exchange compares against. False when no answer can come: a
// stopped device link has cancelled the command read, or no keyboard is attached. The link's
// stop flag is set before the stop's interruption is counted: an exchange that took the count
// before it sees the interruption while waiting, one that took it after sees the flag here.
bool ExchangeEngine::beginExchange(uint64_t& interruptionsAtStart) {
    {
        std::lock_guard lock(slotMutex_);
        interruptionsAtStart = interruptions_;
    }
    return !port_.linkStopped() && port_.keyboardAttached();
}

// A new request for the slot: its sends share one serial.
void ExchangeEngine::beginRequest() {
    std::lock_guard lock(slotMutex_);
    request_ = ++nextRequest_;
}

// Waits, holding exchangeMutex_, until no owed send could be taken for one of upcoming: until
// those answers arrived or count as lost. False when the keyboard went away or the link stopped
// meanwhile. Costs nothing unless an earlier request was sent more than once.
bool ExchangeEngine::settleOwed(std::span<const Report> upcoming, uint64_t interruptionsAtStart) {
    std::unique_lock lock(slotMutex_);
    for (;;) {
        if (port_.linkStopped() || interruptions_ != interruptionsAtStart) return false;
        owed_.expire(clock_.now());
        const std::optional<Clock::time_point> until = owed_.settledAt(upcoming);
        if (!until) return true;
        clock_.waitUntil(lock, slotChanged_, *until);
    }
}

// Called holding exchangeMutex_ before next goes out. When a second copy of the last answer could
// pass for next's answer, a fence goes first: a request of another command. The keyboard answers
// in order, so once the fence is answered every copy of earlier answers has arrived, and one that
// still comes names a command no request waits for. kExchangeAnswered, or the fence's result.
int ExchangeEngine::fenceBefore(const Report& next, uint64_t interruptionsAtStart) {
    Report fence;
    {
        std::unique_lock lock(slotMutex_);
        for (;;) {
            if (port_.linkStopped() || interruptions_ != interruptionsAtStart) return kExchangeNoKeyboard;
            owed_.expire(clock_.now());
            if (!owed_.needsFence(next)) return kExchangeAnswered;
            if (const std::optional<Report> request = owed_.fenceFor(next)) {
                fence = *request;
                break;
            }
            // Every read has a send owed: wait until the oldest one's answer counts as lost.
            clock_.waitUntil(lock, slotChanged_, owed_.oldestLostAt());
        }
    }
    beginRequest();
    Attempt final;
    return finishExchange(fence, runAttempt(fence, interruptionsAtStart), interruptionsAtStart, final);
}

int ExchangeEngine::exchange(const Report& request, Report& answer, size_t& length) {
    length = 0;
    uint64_t interruptionsAtStart;
    if (!beginExchange(interruptionsAtStart)) return kExchangeNoKeyboard;

    std::lock_guard serial(exchangeMutex_);
    if (const int fenced = fenceBefore(request, interruptionsAtStart); fenced != kExchangeAnswered) return fenced;
    if (!settleOwed({&request, 1}, interruptionsAtStart)) return kExchangeNoKeyboard;
    beginRequest();
    Attempt final;
    const int result = finishExchange(request, runAttempt(request, interruptionsAtStart), interruptionsAtStart, final);
    if (result == kExchangeAnswered) {
        answer = final.answer;
        length = final.length;
    }
    return result;
}

}  // namespace keyvane
