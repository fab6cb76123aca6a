#pragma once
// Which send an answer of the keyboard belongs to. The keyboard answers every command report in
// order, but an answer may come late (after its exchange gave up and sent again) or twice (a
// keyboard, hub or driver that delivers one answer twice). The ledger keeps the sends whose
// answers have not arrived and the last answer taken, so that no such answer is taken for a later
// request. It is plain state: the exchange engine calls it with its slot lock held, and gives it
// the time, so it runs without threads or a clock.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "device/transport.h"

namespace keyvane {

class OwedAnswers {
public:
    using Clock = std::chrono::steady_clock;

    // An answer later than horizon after its send is taken as lost: the send is no longer owed.
    explicit OwedAnswers(Clock::duration horizon) : horizon_(horizon) {}
    void setHorizon(Clock::duration horizon) { horizon_ = horizon; }

    // Records a send of request (written at now or about to be; its answer may arrive before the
    // write returns). Every send of one request carries the same serial. Returns the send's id.
    uint64_t owe(const Report& request, uint64_t requestSerial, Clock::time_point now);
    // A write the library refused: no answer is owed for it.
    void forget(uint64_t sendId);
    // A keyboard that went away owes nothing; the next one may answer differently.
    void forgetAll();
    // Drops the sends whose answers count as lost by now.
    void expire(Clock::time_point now);

    // Settles which send an arriving answer belongs to and removes it, with the sends before it.
    // The serial of its request, or nothing for an answer to drop: a late or repeated answer to a
    // request no longer owed. An answer that names no owed command is a damaged one; it is given
    // to the request of the oldest send, which sees it as a mismatch.
    std::optional<uint64_t> attribute(const Report& answer, Clock::time_point now);

    // Whether an answer still to come could pass for the answer to next: a second copy of the
    // last answer taken, or the answer to an owed send of next's command.
    bool needsFence(const Report& next) const;
    // A read the keyboard answers at once and that changes nothing, with a command that neither
    // next, the last answer nor an owed send has; nothing when every such read has a send owed.
    std::optional<Report> fenceFor(const Report& next) const;
    // Until when an owed send could be taken for one of upcoming (its answer counts as lost then);
    // nothing when none could.
    std::optional<Clock::time_point> settledAt(std::span<const Report> upcoming) const;
    // When the oldest owed send's answer counts as lost; there must be one.
    Clock::time_point oldestLostAt() const { return owed_.front().at + horizon_; }

private:
    using Key = std::array<uint8_t, 4>;  // command, length, address of a request
    struct Send {
        Key key;
        Clock::time_point at;
        uint64_t request;
        uint64_t id;
    };
    // The send whose answer was taken last, and whether that answer repeated its length and
    // non-zero address. Until an answer to a later send arrives, a second copy of that answer may
    // still come, and it carries what the first copy carried.
    struct Answered {
        Key key;
        bool echoed;
    };

    bool answerFits(const Key& key, const Report& answer) const;
    bool indistinguishable(const Key& key, const Report& request) const;
    bool commandOwed(uint8_t command) const;

    Clock::duration horizon_;
    // Sends whose answers have not arrived, oldest first. The keyboard answers in order, so an
    // answer belongs to the oldest owed send it can belong to; sends before that one lost their
    // answers. A resend leaves the first send's answer owed: taking it for the next request would
    // shift every later answer by one.
    std::deque<Send> owed_;
    uint64_t nextSend_ = 0;
    // The keyboard promises only the command byte in its answers. Once one of its answers has
    // repeated a request's length and non-zero address, the keyboard is known to echo them, and
    // they tell apart answers to requests with the same command.
    bool echoesKey_ = false;
    std::optional<Answered> lastAnswered_;
};

}  // namespace keyvane
