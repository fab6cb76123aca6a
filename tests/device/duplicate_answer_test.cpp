// A keyboard (or a hub, or a driver) that delivers an answer twice, and one that repeats nothing of
// the request but its command byte. A duplicate cannot be told from the answer to the next request
// with the same command by what it carries; no read may take it for that answer and report success
// with shifted data.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "device/command_set.h"
#include "device_test_fixture.h"

namespace keyvane::test {
namespace {

class DuplicateAnswers : public DeviceLinkTest {
protected:
    void fillMemories() { FillDistinctMemories(keyboard); }
    // A fresh device link, as a new program meets the keyboard: nothing known of its answers.
    void freshLink() {
        keyboard.onReport(nullptr);
        keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().Clear(); });
        keyboard.drain();
        WaitForConnectionSequences();
        StopDeviceLink();
        keyboard.drain();
        StartDeviceLink();
        keyboard.clearReceived();
    }
};

struct Read {
    const char* name;
    std::function<int(std::vector<uint8_t>&)> run;
    std::function<std::vector<uint8_t>(const vkbd::Memory&)> expected;
};

// A read of a key action table into out.
int TableInto(std::vector<uint8_t>& out, const std::function<int(KeyActionTable&)>& read) {
    KeyActionTable table{};
    const int result = read(table);
    out.assign(table.begin(), table.end());
    return result;
}

std::vector<uint8_t> Bytes(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

const Read kReads[] = {
    {"default key actions", [](auto& out) { return TableInto(out, ReadDefaultKeyActions); },
     [](const vkbd::Memory& m) { return Bytes(m.defaultKeyActions); }},
    {"macro memory",
     [](auto& out) {
         out.assign(330, 0);
         return ReadMacroMemory(out);
     },
     [](const vkbd::Memory& m) { return Bytes(std::span(m.macroMemory).first(330)); }},
    {"key actions of profile 1", [](auto& out) { return TableInto(out, [](auto& t) { return ReadKeyActions(t, 1); }); },
     [](const vkbd::Memory& m) { return Bytes(m.keyActions[1]); }},
    {"device information after the default table",
     [](auto& out) {
         DeviceInfoBlock info{};
         const int result = TableInto(out, ReadDefaultKeyActions) == 1 ? ReadDeviceInfo(info) : 0;
         out = Bytes({reinterpret_cast<uint8_t*>(&info), sizeof info});
         return result;
     },
     [](const vkbd::Memory& m) { return Bytes(std::span(m.deviceInfo).first(48)); }},
};

// Every position of the duplicate within a read, with answers that repeat length and address and
// with answers that repeat only the command byte, answered at once and late.
TEST_F(DuplicateAnswers, ADuplicateIsNeverTakenForTheNextRequestsAnswer) {
    fillMemories();
    const vkbd::Memory memory = keyboard.memory();
    for (const Read& read : kReads) {
        for (bool commandOnly : {false, true}) {
            for (int latencyMs : {0, 20}) {
                for (size_t position = 0; position < 8; ++position) {
                    SCOPED_TRACE(std::string(read.name) + (commandOnly ? ", command byte only" : ", full echo") +
                                 ", latency " + std::to_string(latencyMs) + " ms, duplicate of answer " +
                                 std::to_string(position));
                    freshLink();
                    keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard& k) {
                        if (index == 0) {
                            k.faults().SetLatency(std::chrono::milliseconds(latencyMs));
                            if (commandOnly) k.faults().CommandOnly(1000000);
                        }
                        if (index == position) k.faults().DuplicateAnswers(1);
                    });
                    std::vector<uint8_t> data;
                    const int result = read.run(data);
                    EXPECT_EQ(result, 1);
                    if (result == 1) {
                        EXPECT_TRUE(data == read.expected(memory)) << "success with data of another request";
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace keyvane::test
