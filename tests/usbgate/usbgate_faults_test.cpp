// The keyboard's faults as the command read sees them: lost, wrong, busy, refused and late
// answers, and a keyboard that unplugs itself after its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "usbgate_fixture.h"

namespace keyvane::test {
namespace {

// Sets a fault on the keyboard, sends command 0x07 twice and compares the answers the command read
// receives with the expectations in a FaultCase. The table covers faults that lose, alter or delay
// answers; a separate test covers a keyboard that unplugs itself. The read is registered before
// the first command goes out, so no answer can be missed.
struct FaultCase {
    const char* name;
    std::vector<std::string> fault;
    // What the command read sees for two commands 0x07 sent one after the other.
    size_t answers;
    // Applies to the first answer that arrives, which under "lose 1" belongs to the second
    // command. Neither this nor the status byte is looked at when answers is 0.
    bool firstNamesTheCommand;
    uint8_t firstStatusByte;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class UsbGateFaultTest : public UsbGateTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UsbGateFaultTest, FaultsOfTheKeyboardReachTheCommandRead) {
    const FaultCase& c = GetParam();
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_TRUE(kbd.Ctl(c.fault));
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(Write(Command(0x07, 56)), 0);
        // The second command waits until the keyboard has the first, so a fault with a count of 1
        // hits the first command only.
        ASSERT_TRUE(WaitUntil([&] { return kbd.CommandsReceived() == i + 1; }));
    }
    auto events = EventLog::Instance().WaitFor(ctrl, c.answers, 5s);
    // WaitFor returns as soon as enough events are there, at once for 0, so this pause lets a
    // surplus answer show up.
    std::this_thread::sleep_for(100ms);
    auto reports = Reports(ctrl);
    ASSERT_EQ(reports.size(), c.answers);
    if (c.answers == 0) return;
    EXPECT_EQ(reports[0].bytes[3] == 0x07, c.firstNamesTheCommand);
    EXPECT_EQ(reports[0].bytes[7], c.firstStatusByte);
    // With "wrong-command 1" the first answer names another command and the last is right again.
    // When only one answer arrives, it is both first and last.
    EXPECT_EQ(reports.back().bytes[3], 0x07);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UsbGateFaultTest,
    ::testing::Values(FaultCase{"none", {"fault", "clear"}, 2, true, 0x00},
                      FaultCase{"lose", {"fault", "lose", "1"}, 1, true, 0x00},
                      FaultCase{"loseAll", {"fault", "lose", "2"}, 0, false, 0},
                      FaultCase{"wrongCommand", {"fault", "wrong-command", "1"}, 2, false, 0x00},
                      FaultCase{"busy", {"fault", "busy", "0xFF", "1"}, 2, true, 0xFF},
                      FaultCase{"refused", {"fault", "busy", "0xFE", "2"}, 2, true, 0xFE},
                      FaultCase{"latency", {"fault", "latency", "300"}, 2, true, 0x00}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return param.param.name; });

// The count of 2 lets the first command pass normally. The second answer must still be delivered
// before the change to 0 devices, giving the order report, report, change.
TEST_F(UsbGateTest, UnplugAfterReportsEndsWithTheAnswerThenTheDeviceChange) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_TRUE(kbd.Ctl({"fault", "unplug-after", "2"}));
    ASSERT_GT(Write(Command(0x01)), 0);
    ASSERT_EQ(EventLog::Instance().WaitFor(ctrl, 1).size(), 1u);
    ASSERT_GT(Write(Command(0x02)), 0);
    auto events = EventLog::Instance().WaitFor(ctrl, 3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, USBGATE_EVENT_REPORT);
    EXPECT_EQ(events[1].bytes[3], 0x02);
    EXPECT_EQ(events[2].kind, USBGATE_EVENT_DEVICES_CHANGED);
    EXPECT_EQ(events[2].value, 0u);
    EXPECT_EQ(Write(Command(0x03)), 0) << "gone";
}

}  // namespace
}  // namespace keyvane::test
