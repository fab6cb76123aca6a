// A keyboard that answers later than the exchange waits: the transport resends, and the first
// send's answer arrives after all. Whatever arrives late, no read or write may report success
// with the data of another request.
#include <chrono>
#include <numeric>
#include <vector>

#include "device/command_set.h"
#include "device_test_fixture.h"

namespace keyvane::test {
namespace {

using std::chrono::milliseconds;

class LateAnswers : public DeviceLinkTest {
protected:
    void fillMemories() { FillDistinctMemories(keyboard); }
    // The keyboard answers its first reports after the given latencies, every later one after
    // rest.
    void answerAfter(std::vector<milliseconds> first, milliseconds rest) {
        keyboard.drain();
        WaitForConnectionSequences();
        keyboard.clearReceived();
        keyboard.onReport([first, rest](size_t index, vkbd::VirtualKeyboard& k) {
            k.faults().SetLatency(index < first.size() ? first[index] : rest);
        });
    }
};

// The first send's answer comes after the resend: it answers the read it was sent for, and the
// resend's own answer, still on its way, must not be taken for the chunk after it.
TEST_F(LateAnswers, ChunkedReadsNeverTakeAnEarlierChunksAnswer) {
    fillMemories();
    vkbd::Memory memory = keyboard.memory();
    struct Case {
        const char* name;
        std::function<int(std::vector<uint8_t>&)> read;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"default key actions",
         [](std::vector<uint8_t>& out) {
             KeyActionTable table{};
             const int result = ReadDefaultKeyActions(table);
             out.assign(table.begin(), table.end());
             return result;
         },
         {memory.defaultKeyActions.begin(), memory.defaultKeyActions.end()}},
        {"macro memory",
         [](std::vector<uint8_t>& out) {
             out.assign(330, 0);
             return ReadMacroMemory(out);
         },
         {memory.macroMemory.begin(), memory.macroMemory.begin() + 330}},
    };
    // Before the fault is cured, and once the keyboard is known to repeat length and address.
    for (bool echoKnown : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (echoKnown ? ", echo known" : ", echo not yet known"));
            keyboard.onReport(nullptr);
            keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().Clear(); });
            keyboard.drain();
            if (echoKnown) {
                std::array<uint8_t, 56> scratch{};
                ASSERT_EQ(ReadParameters(scratch, 8, 64), 1);
            }
            // Send and resend of the first chunk are answered 1.1 s late, every later report
            // after 300 ms: the resend's answer arrives while a later chunk waits for its own.
            answerAfter({milliseconds(1100), milliseconds(1100)}, milliseconds(300));
            std::vector<uint8_t> data;
            const int result = c.read(data);
            EXPECT_EQ(result, 1);
            if (result == 1) {
                EXPECT_EQ(data, c.expected);
            }
        }
    }
}

// Single exchanges of one command at different addresses: a late answer to the first read lands
// while the second one waits.
TEST_F(LateAnswers, SingleExchangesNeverTakeAnEarlierRequestsAnswer) {
    fillMemories();
    const vkbd::Memory memory = keyboard.memory();
    answerAfter({milliseconds(1500), milliseconds(1300), milliseconds(900)}, milliseconds(0));
    // The first read, at a non-zero address, shows that the keyboard repeats length and address.
    for (int address : {56, 0, 112}) {
        SCOPED_TRACE(address);
        std::array<uint8_t, 56> data{};
        const int result = ReadParameters(data, 56, address);
        EXPECT_EQ(result, 1);
        if (result == 1) {
            EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.parameters.begin() + address));
        }
    }
}

// A keyboard that only ever repeats the command byte: answers cannot be told apart by anything
// else, so after a resend the next request waits until the answer still owed has arrived.
TEST_F(LateAnswers, WithoutLengthAndAddressTheOwedAnswerIsAwaited) {
    fillMemories();
    const vkbd::Memory memory = keyboard.memory();
    std::vector<Report> requests;
    for (uint16_t address : {0, 56, 112}) {
        const DevicePacket packet = MakeRequest(CmdReadParameters, 56, address);
        requests.push_back(PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet}));
    }
    // A fresh link, which has not seen the keyboard repeat length and address.
    StopDeviceLink();
    StartDeviceLink();
    answerAfter({milliseconds(1500), milliseconds(1300), milliseconds(900)}, milliseconds(0));
    keyboard.stripEcho(true);
    std::vector<Report> answers(requests.size());
    size_t completed = 0;
    const int result = ExchangeSeries(requests, answers, completed);
    keyboard.stripEcho(false);
    ASSERT_EQ(result, 1);
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_TRUE(std::equal(answers[i].begin() + 8, answers[i].end(), memory.parameters.begin() + 56 * i)) << i;
}

}  // namespace
}  // namespace keyvane::test
