// The answer matching on its own, with made-up times: which request an answer is taken for when
// answers come late or twice.
#include "device/owed_answers.h"

#include <gtest/gtest.h>

#include "device/command_set.h"

namespace keyvane {
namespace {

using std::chrono::milliseconds;
using Clock = OwedAnswers::Clock;

constexpr Clock::duration kHorizon = std::chrono::seconds(3);
const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

Report Request(uint8_t command, uint8_t length, uint16_t address) {
    const DevicePacket packet = MakeRequest(command, length, address);
    return PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet});
}

// The keyboard's answer to request: its command byte, and its length and address when the
// keyboard repeats them.
Report AnswerTo(const Report& request, bool repeatsKey) {
    Report answer{};
    answer[0] = kReportId;
    answer[3] = request[3];
    if (repeatsKey) std::copy_n(request.begin() + 4, 3, answer.begin() + 4);
    return answer;
}

TEST(OwedAnswers, EachAnswerIsTakenForTheRequestItAnswers) {
    OwedAnswers ledger(kHorizon);
    const Report info = Request(CmdReadDeviceInfo, 48, 0);
    const Report keys = Request(CmdReadKeyActions, 56, 0x38);
    ledger.owe(info, 1, t0);
    EXPECT_EQ(ledger.attribute(AnswerTo(info, false), t0 + milliseconds(1)), 1u);
    ledger.owe(keys, 2, t0 + milliseconds(2));
    // An answer naming a command nobody asked for is damaged: the waiting request sees a mismatch.
    EXPECT_EQ(ledger.attribute(AnswerTo(Request(CmdReadKeyColours, 1, 0), false), t0 + milliseconds(3)), 2u);
    EXPECT_EQ(ledger.attribute(AnswerTo(keys, true), t0 + milliseconds(4)), 2u);
    // Nothing is owed any more: the next request of either command needs no wait.
    EXPECT_FALSE(ledger.settledAt(std::array{info, keys}));
}

TEST(OwedAnswers, ALateAnswerStaysOwedAndIsNotTakenForTheNextRequest) {
    OwedAnswers ledger(kHorizon);
    const Report first = Request(CmdReadKeyActions, 56, 0);
    const Report next = Request(CmdReadKeyActions, 56, 0x38);
    // The first request's answer did not come in time; its exchange gave up.
    ledger.owe(first, 1, t0);
    // Nothing in an answer of this keyboard tells the two requests apart yet: the next one waits
    // until the owed answer has come or counts as lost, or goes after a fence of another command.
    EXPECT_EQ(ledger.settledAt(std::span(&next, 1)), t0 + kHorizon);
    EXPECT_TRUE(ledger.needsFence(next));
    const std::optional<Report> fence = ledger.fenceFor(next);
    ASSERT_TRUE(fence);
    EXPECT_NE((*fence)[3], CmdReadKeyActions);

    // The late answer comes: it is the first request's, and then nothing is owed.
    EXPECT_EQ(ledger.attribute(AnswerTo(first, false), t0 + milliseconds(1500)), 1u);
    EXPECT_FALSE(ledger.settledAt(std::span(&next, 1)));

    // An answer that never comes counts as lost at the horizon.
    ledger.owe(first, 2, t0 + milliseconds(2000));
    ledger.expire(t0 + milliseconds(2000) + kHorizon - milliseconds(1));
    EXPECT_TRUE(ledger.settledAt(std::span(&next, 1)));
    ledger.expire(t0 + milliseconds(2000) + kHorizon);
    EXPECT_FALSE(ledger.settledAt(std::span(&next, 1)));
}

TEST(OwedAnswers, ASecondCopyOfAnAnswerIsNotTaken) {
    for (const bool repeatsKey : {false, true}) {
        SCOPED_TRACE(repeatsKey ? "keyboard repeats length and address" : "keyboard repeats the command only");
        OwedAnswers ledger(kHorizon);
        const Report first = Request(CmdReadKeyActions, 56, 0x38);
        const Report next = Request(CmdReadKeyActions, 56, 0x70);
        ledger.owe(first, 1, t0);
        const Report answer = AnswerTo(first, repeatsKey);
        ASSERT_EQ(ledger.attribute(answer, t0 + milliseconds(1)), 1u);
        // Before anything else is sent, a copy is dropped.
        EXPECT_FALSE(ledger.attribute(answer, t0 + milliseconds(2)));

        // A copy could still come after the next request went out. Only an echoing keyboard's
        // answers tell it from the next request's; otherwise a fence goes first.
        EXPECT_EQ(ledger.needsFence(next), !repeatsKey);
        const Report sent = repeatsKey ? next : *ledger.fenceFor(next);
        ledger.owe(sent, 2, t0 + milliseconds(3));
        EXPECT_FALSE(ledger.attribute(answer, t0 + milliseconds(4)));
        EXPECT_EQ(ledger.attribute(AnswerTo(sent, repeatsKey), t0 + milliseconds(5)), 2u);
        // The fence's answer shows that every copy of the earlier answer has arrived.
        if (!repeatsKey) {
            EXPECT_FALSE(ledger.needsFence(next));
        }
    }
}

}  // namespace
}  // namespace keyvane
