// The series fast path of the exchange engine: while answers come back clean, the next request
// goes out from onAnswer, on the library's thread, and the waiting thread sleeps through the run.
#include "device/exchange_engine.h"

namespace keyvane {

// Called with slotMutex_ held for each answer while a series runs: a clean answer to the request
// in flight is recorded and the slot stays armed for the next request, which is returned for the
// caller to send. Otherwise the series stops and the answer is left to the waiting thread.
std::optional<Report> ExchangeEngine::continueSeriesLocked(const Report& answer) {
    Series& run = series_;
    if (!run.running) return std::nullopt;
    if (!isCleanAnswer(run.requests[run.current], answer) || interruptions_ != run.interruptionsAtStart ||
        port_.linkStopped()) {
        run.running = false;
        return std::nullopt;
    }
    run.answers[run.current] = answer;
    if (++run.current == run.requests.size()) {
        run.running = false;
        run.finished = true;
        pending_ = false;
        return std::nullopt;
    }
    if (owed_.needsFence(run.requests[run.current])) {
        run.running = false;
        run.fenceNeeded = true;
        pending_ = false;
        return std::nullopt;
    }
    armSlotLocked();
    request_ = ++nextRequest_;
    run.writing = true;
    return run.requests[run.current];
}

// Sends the next request of a series from onAnswer, from a copy: the waiting thread does not
// leave while writing is set, so the series' memory is never touched after it returned. True when
// the waiting thread must be woken.
bool ExchangeEngine::sendNextOfSeries(const Report& next, uint64_t send) {
    const bool refused = port_.write(next) <= 0;
    std::lock_guard lock(slotMutex_);
    series_.writing = false;
    if (refused) {
        owed_.forget(send);
        series_.running = false;
        series_.writeRefused = true;
        pending_ = false;
        return true;
    }
    sentAt_ = clock_.now();
    // The thread keeps sleeping unless its wait ran out during the write.
    return !series_.running || series_.waiterOnWrite;
}

// Runs the series from first on until it finishes or stops. True when every request from first
// on was answered cleanly; otherwise index is the request it stopped at and attempt what that
// request's first attempt came to.
bool ExchangeEngine::runSeries(std::span<const Report> requests, std::span<Report> answers, size_t first,
                               uint64_t interruptionsAtStart, size_t& index, Attempt& attempt) {
    uint64_t send;
    {
        std::lock_guard lock(slotMutex_);
        series_ = {};
        series_.running = true;
        series_.requests = requests;
        series_.answers = answers;
        series_.current = first;
        series_.interruptionsAtStart = interruptionsAtStart;
        armSlotLocked();
        request_ = ++nextRequest_;
        send = oweAnswerLocked(requests[first]);
    }
    const bool sent = port_.write(requests[first]) > 0;
    std::unique_lock lock(slotMutex_);
    Series& run = series_;
    if (sent) {
        sentAt_ = clock_.now();
    } else {
        owed_.forget(send);
        run.running = false;
        run.writeRefused = true;
    }
    waitForSlot(lock, [&] {
        return run.finished || run.writeRefused || run.fenceNeeded || answered_ ||
               interruptions_ != interruptionsAtStart;
    });
    // From here on onAnswer leaves the series alone; one sending right now finishes first.
    run.running = false;
    slotChanged_.wait(lock, [&] { return !run.writing; });
    index = run.current;
    const bool finished = run.finished;
    if (run.writeRefused) {
        pending_ = false;
        attempt = {Attempt::kNotSent};
    } else if (run.fenceNeeded) {
        pending_ = false;
        attempt = {Attempt::kFenceNeeded};
    } else {
        attempt = takeAttemptLocked(interruptionsAtStart);
    }
    run = {};
    return finished;
}

int ExchangeEngine::exchangeSeries(std::span<const Report> requests, std::span<Report> answers, size_t& completed) {
    completed = 0;
    if (requests.empty()) return kExchangeAnswered;
    if (answers.size() < requests.size()) return kExchangeNotSent;
    uint64_t interruptionsAtStart;
    if (!beginExchange(interruptionsAtStart)) return kExchangeNoKeyboard;

    std::lock_guard serial(exchangeMutex_);
    for (size_t first = 0; first < requests.size();) {
        size_t index = 0;
        Attempt attempt;
        completed = first;
        if (const int fenced = fenceBefore(requests[first], interruptionsAtStart); fenced != kExchangeAnswered)
            return fenced;
        if (!settleOwed(requests.subspan(first), interruptionsAtStart)) return kExchangeNoKeyboard;
        if (runSeries(requests, answers, first, interruptionsAtStart, index, attempt)) break;
        completed = index;
        if (attempt.outcome == Attempt::kFenceNeeded) {
            first = index;
            continue;
        }
        // A refused write usually means the keyboard has just gone, which a single exchange
        // would have seen before writing.
        if (attempt.outcome == Attempt::kNotSent)
            return port_.linkStopped() || !port_.keyboardAttached() ? kExchangeNoKeyboard : kExchangeNotSent;
        Attempt final;
        const int result = finishExchange(requests[index], attempt, interruptionsAtStart, final);
        if (result != kExchangeAnswered) return result;
        answers[index] = final.answer;
        if (!isCleanAnswer(requests[index], final.answer)) return kExchangeAnswered;
        first = index + 1;
        // The series goes on as a new exchange would start.
        if (first < requests.size() && !beginExchange(interruptionsAtStart)) return kExchangeNoKeyboard;
    }
    completed = requests.size();
    return kExchangeAnswered;
}

}  // namespace keyvane
