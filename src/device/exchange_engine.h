#pragma once
// The exchanges on the keyboard's command interface: the one answer slot, the rules of a single
// exchange (three attempts, a pause before a resend), the series fast path, and the fences and
// waits that keep a late or repeated answer from being taken for a later request
// (owed_answers.h). The engine owns that state and nothing else. The report writer, the state of
// the link and the clock are given to it, so that a test drives it on one thread with fakes:
// answers arrive (onAnswer) while the fake clock waits.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "device/owed_answers.h"
#include "device/transport.h"

namespace keyvane {

// The keyboard's command interface as the engine sees it.
class CommandPort {
public:
    virtual ~CommandPort() = default;
    // Sends one report; the library's result (> 0: accepted). Called without the engine's lock:
    // the answer may arrive (onAnswer) before the write returns.
    virtual int write(const Report& report) = 0;
    // The device link has stopped: no answer can come any more.
    virtual bool linkStopped() const = 0;
    virtual bool keyboardAttached() const = 0;
};

// Time as the engine sees it.
class ExchangeClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~ExchangeClock() = default;
    virtual Clock::time_point now() = 0;
    // Waits on changed, with lock held, until it is notified or deadline has passed, as
    // std::condition_variable::wait_until does; it may return early, and the engine checks again.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                           Clock::time_point deadline) = 0;
    // A pause without the engine's lock held.
    virtual void sleepFor(Clock::duration pause) = 0;
};

class ExchangeEngine {
public:
    ExchangeEngine(CommandPort& port, ExchangeClock& clock) : port_(port), clock_(clock) {}

    // The waiting rules; set before exchanges run.
    void setTiming(const TransportTiming& timing);

    // One exchange of request, with the rules and results of Exchange (transport.h); answer and
    // length receive the answer taken when the result is kExchangeAnswered.
    int exchange(const Report& request, Report& answer, size_t& length);
    // The requests one after another, with the rules and results of ExchangeSeries.
    int exchangeSeries(std::span<const Report> requests, std::span<Report> answers, size_t& completed);

    // A report of the command interface, on the library's thread.
    void onAnswer(const uint8_t* data, size_t length);
    // A removal of the keyboard or a stop of the link: every waiting exchange gives up, and every
    // owed send is forgotten.
    void interrupt();
    // Closes the answer slot and forgets every owed send, for a fresh start of the link.
    void reset();

private:
    using Clock = ExchangeClock::Clock;

    // What one attempt came to.
    struct Attempt {
        // kFenceNeeded: a series stopped before a request that a copy of the last answer could
        // pass for.
        enum Outcome { kAnswered, kNoAnswer, kInterrupted, kNotSent, kFenceNeeded } outcome = kNoAnswer;
        Report answer{};
        size_t length = 0;
    };

    // A series of exchanges in flight. While the answers come back clean, onAnswer records each
    // one and sends the next request itself: waking the waiting thread for every answer costs
    // tens of microseconds on a busy or virtual machine, for each of a transfer's hundred
    // packets, and the keyboard waits idle meanwhile. Anything else (a lost, mismatched or marked
    // answer, a refused write) ends the run, and the waiting thread goes on with the rules of a
    // single exchange.
    struct Series {
        bool running = false;
        bool finished = false;       // every request was answered cleanly
        bool writeRefused = false;   // the library refused the request at current
        bool writing = false;        // onAnswer is sending the next request
        bool waiterOnWrite = false;  // the waiting thread waits for that write to return
        bool fenceNeeded = false;    // stopped before the request at current: it needs a fence first
        std::span<const Report> requests;
        std::span<Report> answers;
        size_t current = 0;  // the request waiting for its answer
        uint64_t interruptionsAtStart = 0;
    };

    // An answer the exchange accepts at once: it repeats the command byte and carries no marker.
    static bool isCleanAnswer(const Report& request, const Report& answer);

    // The slot and the ledger (exchange_engine.cpp).
    void armSlotLocked();
    void disarmSlot();
    uint64_t oweAnswerLocked(const Report& request);
    void forgetSend(uint64_t id);
    bool beginExchange(uint64_t& interruptionsAtStart);
    void beginRequest();
    void waitForSlot(std::unique_lock<std::mutex>& lock, const std::function<bool()>& settled);
    Attempt takeAttemptLocked(uint64_t interruptionsAtStart);
    Attempt runAttempt(const Report& request, uint64_t interruptionsAtStart);
    int finishExchange(const Report& request, Attempt attempt, uint64_t interruptionsAtStart, Attempt& final);
    bool settleOwed(std::span<const Report> upcoming, uint64_t interruptionsAtStart);
    int fenceBefore(const Report& next, uint64_t interruptionsAtStart);

    // The series fast path (exchange_series.cpp).
    std::optional<Report> continueSeriesLocked(const Report& answer);
    bool sendNextOfSeries(const Report& next, uint64_t send);
    bool runSeries(std::span<const Report> requests, std::span<Report> answers, size_t first,
                   uint64_t interruptionsAtStart, size_t& index, Attempt& attempt);

    CommandPort& port_;
    ExchangeClock& clock_;
    TransportTiming timing_;

    // Held for the whole of an exchange: a second caller waits its turn instead of taking over
    // the answer slot of the first.
    std::mutex exchangeMutex_;

    // The one answer slot. onAnswer copies an answer into the engine's own buffer, never into a
    // caller's, so an answer that arrives after its exchange gave up cannot reach memory the
    // caller no longer owns.
    std::mutex slotMutex_;
    std::condition_variable slotChanged_;
    bool pending_ = false;   // an exchange waits for its answer
    bool answered_ = false;  // the answer of this attempt arrived
    Report answer_{};
    size_t answerLength_ = 0;
    Clock::time_point sentAt_{};  // when the write of the report now waiting for its answer returned
    // The request the slot waits for: every send of one request (its resends) carries the same
    // serial, and only an answer to one of them is taken.
    uint64_t request_ = 0;
    uint64_t nextRequest_ = 0;

    // The sends whose answers are still owed, and the last answer taken.
    OwedAnswers owed_{TransportTiming{}.owedHorizon};
    // Counts removals of the keyboard and stops of the device link; a waiting exchange gives up
    // when it changes.
    uint64_t interruptions_ = 0;

    Series series_;
};

}  // namespace keyvane
