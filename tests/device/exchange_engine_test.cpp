// The exchange engine on one thread, with made-up time: a fake keyboard answers the reports the
// engine writes, in order and after a delay, and the fake clock delivers those answers while the
// engine waits. What each exchange returns, which answer it takes, what goes to the keyboard and
// when.
#include "device/exchange_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "device/command_set.h"

namespace keyvane {
namespace {

using std::chrono::milliseconds;
using Clock = ExchangeClock::Clock;

// What the keyboard makes of one report it is written.
enum class Fate { kClean, kLost, kWrongCommand, kBusy, kRefused, kTwice, kLate, kWriteRefused };

constexpr auto kLatency = milliseconds(1);
// Later than the answer wait, within the time after which an answer counts as lost.
constexpr auto kLateBy = milliseconds(1500);

Report Request(uint8_t command, uint16_t address) {
    const DevicePacket packet = MakeRequest(command, 8, address);
    return PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet});
}

// What the keyboard's memory holds for a request, so that an answer shows which request it is for.
uint8_t DataByte(const Report& request, size_t i) {
    return static_cast<uint8_t>(request[3] * 31 + request[5] * 13 + request[6] * 17 + i);
}

bool IsAnswerTo(const Report& answer, const Report& request) {
    if (answer[3] != request[3]) return false;
    for (size_t i = 8; i < kReportSize; ++i)
        if (answer[i] != DataByte(request, i)) return false;
    return true;
}

// The command interface and the clock of a test: the keyboard answers each report by the fate the
// script gives its write (clean when the script says nothing), never before the answer to the
// report before it.
class FakeKeyboard : public CommandPort, public ExchangeClock {
public:
    struct Written {
        Report report;
        Clock::time_point at;
        bool fromAnswer;  // written while an answer was being delivered: the series fast path
    };

    bool echoes = true;  // repeats length and address in its answers
    bool attached = true;
    bool stopped = false;
    bool goneOnRefusal = false;  // a refused write means the keyboard has just been pulled out
    std::map<size_t, Fate> script;
    std::vector<Written> written;
    ExchangeEngine engine{*this, *this};

    int write(const Report& report) override {
        const size_t index = written.size();
        written.push_back({report, now_, delivering_});
        const Fate fate = script.contains(index) ? script[index] : Fate::kClean;
        if (fate == Fate::kWriteRefused) {
            if (goneOnRefusal) attached = false;
            return 0;
        }
        Report answer = AnswerTo(report);
        Clock::time_point at = std::max(now_ + kLatency, lastAnswerAt_);
        if (fate == Fate::kLost) return static_cast<int>(kReportSize);
        if (fate == Fate::kWrongCommand) answer[3] ^= 0x80;
        if (fate == Fate::kBusy || fate == Fate::kRefused) {
            std::fill(answer.begin() + 8, answer.end(), uint8_t{0});
            answer[7] = fate == Fate::kBusy ? kStatusBusy : kStatusRefused;
        }
        if (fate == Fate::kLate) at = std::max(now_ + kLateBy, lastAnswerAt_);
        deliverAt(at, answer);
        if (fate == Fate::kTwice) deliverAt(at + kLatency, answer);
        return static_cast<int>(kReportSize);
    }
    bool linkStopped() const override { return stopped; }
    bool keyboardAttached() const override { return attached; }

    Clock::time_point now() override { return now_; }
    // Runs the next event due by deadline, or lets the time run to it.
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                   Clock::time_point deadline) override {
        lock.unlock();
        if (!events_.empty() && events_.begin()->first <= deadline) {
            runNext();
        } else {
            now_ = std::max(now_, deadline);
        }
        lock.lock();
    }
    void sleepFor(Clock::duration pause) override {
        const Clock::time_point until = now_ + pause;
        while (!events_.empty() && events_.begin()->first <= until) runNext();
        now_ = until;
    }

    // Something the test lets happen at a time from now.
    void at(Clock::duration after, std::function<void()> event) {
        events_.emplace(now_ + after, std::move(event));
    }
    void unplugAt(Clock::duration after) {
        at(after, [this] {
            attached = false;
            engine.interrupt();
        });
    }
    Clock::duration elapsed() const { return now_ - start_; }
    std::vector<uint8_t> commandsWritten() const {
        std::vector<uint8_t> commands;
        for (const Written& w : written) commands.push_back(w.report[3]);
        return commands;
    }

private:
    Report AnswerTo(const Report& request) const {
        Report answer{};
        answer[0] = kReportId;
        answer[3] = request[3];
        if (echoes) std::copy_n(request.begin() + 4, 3, answer.begin() + 4);
        for (size_t i = 8; i < kReportSize; ++i) answer[i] = DataByte(request, i);
        return answer;
    }
    void deliverAt(Clock::time_point when, const Report& answer) {
        lastAnswerAt_ = when;
        events_.emplace(when, [this, answer] { engine.onAnswer(answer.data(), answer.size()); });
    }
    void runNext() {
        const auto next = events_.begin();
        now_ = std::max(now_, next->first);
        const std::function<void()> event = std::move(next->second);
        events_.erase(next);
        delivering_ = true;
        event();
        delivering_ = false;
    }

    const Clock::time_point start_ = Clock::time_point{} + std::chrono::hours(1);
    Clock::time_point now_ = start_;
    Clock::time_point lastAnswerAt_ = start_;
    // Equal times keep the order in which they were added.
    std::multimap<Clock::time_point, std::function<void()>> events_;
    bool delivering_ = false;
};

const auto kWait = milliseconds(kAnswerWaitMs);
const auto kPause = milliseconds(kRetryPauseMs);

TEST(ExchangeEngine, OneExchangeRetriesLostMismatchedAndMarkedAnswers) {
    struct Case {
        const char* name;
        std::vector<Fate> fates;  // of the writes, in order
        int result;
        size_t writes;
        Clock::duration elapsed;
        uint8_t marker;  // byte 7 of the answer taken
    };
    const Case cases[] = {
        {"clean", {}, kExchangeAnswered, 1, kLatency, 0},
        {"one lost", {Fate::kLost}, kExchangeAnswered, 2, kWait + kPause + kLatency, 0},
        {"three lost", {Fate::kLost, Fate::kLost, Fate::kLost}, kExchangeNoAnswer, 3, 3 * kWait + 2 * kPause, 0},
        {"two wrong command bytes", {Fate::kWrongCommand, Fate::kWrongCommand}, kExchangeAnswered, 3,
         3 * kLatency + 2 * kPause, 0},
        {"three wrong command bytes", {Fate::kWrongCommand, Fate::kWrongCommand, Fate::kWrongCommand},
         kExchangeNoAnswer, 3, 3 * kLatency + 2 * kPause, 0},
        {"two busy, then clean", {Fate::kBusy, Fate::kBusy}, kExchangeAnswered, 3, 3 * kLatency + 2 * kPause, 0},
        {"three refusals", {Fate::kRefused, Fate::kRefused, Fate::kRefused}, kExchangeAnswered, 3,
         3 * kLatency + 2 * kPause, kStatusRefused},
        {"write refused", {Fate::kWriteRefused}, kExchangeNotSent, 1, {}, 0},
    };
    const Report request = Request(CmdReadParameters, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keyboard;
        for (size_t i = 0; i < c.fates.size(); ++i) keyboard.script[i] = c.fates[i];
        Report answer{};
        size_t length = 99;
        EXPECT_EQ(keyboard.engine.exchange(request, answer, length), c.result);
        EXPECT_EQ(keyboard.written.size(), c.writes);
        EXPECT_EQ(keyboard.elapsed(), c.elapsed);
        for (const auto& w : keyboard.written) EXPECT_EQ(w.report, request);
        if (c.result != kExchangeAnswered) {
            EXPECT_EQ(length, 0u);
            continue;
        }
        EXPECT_EQ(length, kReportSize);
        EXPECT_EQ(answer[7], c.marker);
        if (!c.marker) {
            EXPECT_TRUE(IsAnswerTo(answer, request));
        }
    }
}

TEST(ExchangeEngine, NothingIsSentWithoutAKeyboardAndAWaitEndsWhenItGoes) {
    const Report request = Request(CmdReadParameters, 8);
    Report answer{};
    size_t length = 0;
    {
        FakeKeyboard keyboard;
        keyboard.attached = false;
        EXPECT_EQ(keyboard.engine.exchange(request, answer, length), kExchangeNoKeyboard);
        keyboard.attached = true;
        keyboard.stopped = true;
        EXPECT_EQ(keyboard.engine.exchange(request, answer, length), kExchangeNoKeyboard);
        EXPECT_TRUE(keyboard.written.empty());
    }
    {
        // Pulled out while the exchange waits for a lost answer: it gives up then, not a second later.
        FakeKeyboard keyboard;
        keyboard.script[0] = Fate::kLost;
        keyboard.unplugAt(milliseconds(100));
        EXPECT_EQ(keyboard.engine.exchange(request, answer, length), kExchangeNoKeyboard);
        EXPECT_EQ(keyboard.written.size(), 1u);
        EXPECT_EQ(keyboard.elapsed(), milliseconds(100));
    }
    {
        // The link stops during the pause before a resend: nothing more goes out.
        FakeKeyboard keyboard;
        keyboard.script[0] = Fate::kLost;
        keyboard.at(kWait + kPause / 2, [&] { keyboard.stopped = true; });
        EXPECT_EQ(keyboard.engine.exchange(request, answer, length), kExchangeNoKeyboard);
        EXPECT_EQ(keyboard.written.size(), 1u);
    }
}

std::vector<Report> ParameterReads(size_t n) {
    std::vector<Report> requests;
    for (size_t i = 0; i < n; ++i)
        requests.push_back(Request(CmdReadParameters, static_cast<uint16_t>(8 * (i + 1))));
    return requests;
}

TEST(ExchangeEngine, ASeriesSendsEachNextRequestFromTheAnswerBeforeIt) {
    FakeKeyboard keyboard;
    const std::vector<Report> requests = ParameterReads(5);
    std::vector<Report> answers(requests.size());
    size_t completed = 99;
    EXPECT_EQ(keyboard.engine.exchangeSeries(requests, answers, completed), kExchangeAnswered);
    EXPECT_EQ(completed, requests.size());
    ASSERT_EQ(keyboard.written.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(keyboard.written[i].report, requests[i]);
        EXPECT_EQ(keyboard.written[i].fromAnswer, i > 0) << "request " << i;
        EXPECT_TRUE(IsAnswerTo(answers[i], requests[i])) << "answer " << i;
    }
    EXPECT_EQ(keyboard.elapsed(), 5 * kLatency);
}

// A fault at one request hands that request to the rules of a single exchange, and the series
// goes on after it where its answer was clean.
TEST(ExchangeEngine, ASeriesFollowsTheExchangeRulesAtAFault) {
    constexpr uint8_t P = CmdReadParameters;
    struct Case {
        const char* name;
        std::vector<Fate> fates;  // from the write of request 2 on
        bool goneOnRefusal;
        int result;
        size_t completed;
        std::vector<uint8_t> commands;  // written, in order
    };
    const Case cases[] = {
        {"two busy markers", {Fate::kBusy, Fate::kBusy}, false, kExchangeAnswered, 4, {P, P, P, P, P, P}},
        {"three refusals", {Fate::kRefused, Fate::kRefused, Fate::kRefused}, false, kExchangeAnswered, 2,
         {P, P, P, P, P}},
        {"three wrong command bytes", {Fate::kWrongCommand, Fate::kWrongCommand, Fate::kWrongCommand}, false,
         kExchangeNoAnswer, 2, {P, P, P, P, P}},
        // The lost answer's send stays owed after the resend was answered: a read of another
        // command goes before the next read of parameters.
        {"one lost answer", {Fate::kLost}, false, kExchangeAnswered, 4, {P, P, P, P, CmdReadDeviceInfo, P}},
        {"write refused", {Fate::kWriteRefused}, false, kExchangeNotSent, 2, {P, P, P}},
        {"write refused, keyboard gone", {Fate::kWriteRefused}, true, kExchangeNoKeyboard, 2, {P, P, P}},
    };
    const std::vector<Report> requests = ParameterReads(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keyboard;
        keyboard.goneOnRefusal = c.goneOnRefusal;
        for (size_t i = 0; i < c.fates.size(); ++i) keyboard.script[2 + i] = c.fates[i];
        std::vector<Report> answers(requests.size());
        size_t completed = 99;
        EXPECT_EQ(keyboard.engine.exchangeSeries(requests, answers, completed), c.result);
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(keyboard.commandsWritten(), c.commands);
        // Requests 1 and 2 go out from the answers before them; resends, fences and the
        // requests after a fault from the waiting thread, under the rules of a single exchange.
        for (size_t i = 0; i < keyboard.written.size(); ++i)
            EXPECT_EQ(keyboard.written[i].fromAnswer, i == 1 || i == 2) << "write " << i;
        for (size_t i = 0; i < completed; ++i) EXPECT_TRUE(IsAnswerTo(answers[i], requests[i])) << "answer " << i;
        if (c.result == kExchangeAnswered && completed < requests.size()) {
            EXPECT_EQ(answers[completed][7], kStatusRefused);
        }
    }
}

// An answer that could belong to an earlier send is never taken for a later request: a second
// copy, or the answer to a resend after a late answer was taken.
TEST(ExchangeEngine, AnswersOfEarlierSendsAreKeptFromTheNextRequest) {
    constexpr uint8_t P = CmdReadParameters;
    struct Case {
        const char* name;
        Fate first;
        bool echoes;
        std::vector<uint8_t> commands;
    };
    const Case cases[] = {
        // Nothing but the command byte tells the answers apart: a fence goes first.
        {"a second copy, command only", Fate::kTwice, false, {P, CmdReadDeviceInfo, P}},
        // The copy repeats its own address, which is not the next request's.
        {"a second copy, with its address", Fate::kTwice, true, {P, P}},
        // The late answer is taken, the resend's answer is still to come.
        {"a late answer", Fate::kLate, true, {P, P, CmdReadDeviceInfo, P}},
    };
    const std::vector<Report> requests = ParameterReads(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeyboard keyboard;
        keyboard.echoes = c.echoes;
        keyboard.script[0] = c.first;
        for (const Report& request : requests) {
            Report answer{};
            size_t length = 0;
            ASSERT_EQ(keyboard.engine.exchange(request, answer, length), kExchangeAnswered);
            EXPECT_TRUE(IsAnswerTo(answer, request));
        }
        EXPECT_EQ(keyboard.commandsWritten(), c.commands);
    }
}

// A keyboard that repeats only the command byte could send a copy of any answer: within a series
// too, a read of another command goes before each next read of the same command.
TEST(ExchangeEngine, ASeriesFencesWhereACopyCouldPassForTheNextAnswer) {
    constexpr uint8_t P = CmdReadParameters;
    FakeKeyboard keyboard;
    keyboard.echoes = false;
    const std::vector<Report> requests = ParameterReads(3);
    std::vector<Report> answers(requests.size());
    size_t completed = 0;
    EXPECT_EQ(keyboard.engine.exchangeSeries(requests, answers, completed), kExchangeAnswered);
    EXPECT_EQ(keyboard.commandsWritten(), (std::vector<uint8_t>{P, CmdReadDeviceInfo, P, CmdReadDeviceInfo, P}));
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_TRUE(IsAnswerTo(answers[i], requests[i])) << "answer " << i;
}

TEST(ExchangeEngine, AnAnswerWhileNoExchangeWaitsIsDropped) {
    FakeKeyboard keyboard;
    const Report request = Request(CmdReadParameters, 8);
    Report forged{};
    forged.fill(0xAA);
    forged[3] = CmdReadParameters;
    forged[7] = 0;
    keyboard.engine.onAnswer(forged.data(), forged.size());
    keyboard.engine.onAnswer(nullptr, 0);
    keyboard.engine.onAnswer(forged.data(), 3);
    Report answer{};
    size_t length = 0;
    ASSERT_EQ(keyboard.engine.exchange(request, answer, length), kExchangeAnswered);
    EXPECT_TRUE(IsAnswerTo(answer, request));
    EXPECT_EQ(keyboard.written.size(), 1u);
}

// A series whose later request has a command with a send still owed starts once that send's
// answer counts as lost: a fence before its first request would not settle a later one.
TEST(ExchangeEngine, ASeriesWaitsUntilOwedSendsOfItsCommandsCountAsLost) {
    FakeKeyboard keyboard;
    const Report keys = Request(CmdReadKeyActions, 8);
    keyboard.script = {{0, Fate::kLost}, {1, Fate::kLost}, {2, Fate::kLost}};
    Report answer{};
    size_t length = 0;
    ASSERT_EQ(keyboard.engine.exchange(keys, answer, length), kExchangeNoAnswer);
    const Clock::time_point lastSend = keyboard.written.back().at;

    const std::vector<Report> requests = {Request(CmdReadParameters, 8), Request(CmdReadKeyActions, 16)};
    std::vector<Report> answers(requests.size());
    size_t completed = 0;
    EXPECT_EQ(keyboard.engine.exchangeSeries(requests, answers, completed), kExchangeAnswered);
    ASSERT_EQ(keyboard.written.size(), 5u);
    EXPECT_EQ(keyboard.written[3].at, lastSend + TransportTiming{}.owedHorizon);
    EXPECT_TRUE(IsAnswerTo(answers[1], requests[1]));
}

}  // namespace
}  // namespace keyvane
