// Which keyboards libUsbGate finds: every interface of every keyboard plugged in, before Init
// or after it, the changes of that set as the reads hear them, and the backends it starts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "usbgate_fixture.h"

namespace keyvane::test {
namespace {

TEST_F(UsbGateTest, CountsEachInterfaceOfEveryPluggedKeyboard) {
    StartLibrary();
    EXPECT_TRUE(fs::is_directory(folder_)) << "the library creates the virtual folder";
    EXPECT_EQ(Count(kCtrlMatch), 0);
    Plug("one");
    Plug("two");
    ASSERT_TRUE(WaitUntil([] { return Count(kCtrlMatch) == 2; }));
    struct Case {
        UsbGateDeviceMatch match;
        int expected;
    };
    const Case cases[] = {
        {kCtrlMatch, 2},
        {kConsMatch, 2},
        {kStatMatch, 2},
        {MatchOf(0xFF00, 0x0001), 0},
        {{USBGATE_MATCH_ALL, USBGATE_VENDOR_ID, 0x1234, USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Count(c.match), c.expected) << "usage page " << c.match.usagePage;
}

TEST_F(UsbGateTest, KeyboardsPresentAtInitAreFound) {
    Plug("early");
    StartLibrary();
    EXPECT_EQ(Count(kCtrlMatch), 1);
}

TEST_F(UsbGateTest, DeviceSetChangesReachTheMatchingReads) {
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t other = Read(MatchOf(0xFF00, 0x0001), USBGATE_CODE_CTRL);

    KeyboardPeer& a = Plug("a");
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 1; }));
    KeyboardPeer& b = Plug("b");
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 2; }));
    ASSERT_TRUE(a.Ctl({"unplug"}));
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 3; }));
    // A keyboard that vanishes without its socket file going (a process that died, a keyboard
    // gone to its boot loader) is noticed by its hang-up.
    ASSERT_TRUE(b.Ctl({"crash"}));
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 4; }));
    ASSERT_TRUE(a.Ctl({"plug"}));
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 5; }));

    const std::vector<uint32_t> expected{1, 2, 1, 0, 1};
    EXPECT_EQ(Counts(ctrl), expected);
    ASSERT_TRUE(WaitUntil([&] { return Counts(cons).size() == 5; }));
    EXPECT_EQ(Counts(cons), expected);
    EXPECT_TRUE(EventLog::Instance().Of(other).empty()) << "a read of another interface hears nothing";
    EXPECT_EQ(Count(kCtrlMatch), 1);
}

TEST_F(UsbGateTest, RealKeyboardBackendStartsAlone) {
    // Real keyboards need hardware; this checks that hidapi and the device watch start and stop
    // cleanly, with or without a keyboard attached.
    setenv("USBGATE_BACKENDS", "hidapi", 1);
    StartLibrary();
    EXPECT_FALSE(fs::exists(folder_)) << "the virtual backend is off";
    if (Count(kCtrlMatch) == 0) {
        EXPECT_EQ(Write(Command(0x01)), 0);
    }
    EXPECT_EQ(gate_.End(), 1);
}

TEST_F(UsbGateTest, InitFailsWhenNoKnownBackendIsNamed) {
    setenv("USBGATE_BACKENDS", "none", 1);
    EXPECT_EQ(gate_.Init(0), 0);
    EXPECT_EQ(Count(kCtrlMatch), 0);
}

}  // namespace
}  // namespace keyvane::test
