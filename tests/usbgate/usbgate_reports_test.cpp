// Reports through libUsbGate: command answers reach the command read only, consumer events their
// own read, status reports are written at once and after every replug, and what a keyboard or a
// caller gets wrong (no keyboard, bad lengths, malformed packets, wrong tags) is refused.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "usbgate_fixture.h"

namespace keyvane::test {
namespace {

// Both reads are open before the write, so an answer routed to the wrong one would show up in the
// consumer log. The size is asserted before any indexing because a wait that ends short would
// leave events[0] out of bounds.
TEST_F(UsbGateTest, CommandAnswerReachesTheCommandReadOnly) {
    Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_GT(Write(Command(0x03, 0x30)), 0);
    auto events = EventLog::Instance().WaitFor(ctrl, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, USBGATE_CODE_CTRL);
    EXPECT_EQ(events[0].kind, USBGATE_EVENT_REPORT);
    ASSERT_EQ(events[0].value, 64u);
    // Byte 3 carries the command code, which the answer repeats: 0x03 here, and 0x01 for the short
    // command below, whose own byte 3 is 0x01.
    EXPECT_EQ(events[0].bytes[3], 0x03);
    EXPECT_EQ(events[0].bytes[7], 0x00);

    // A short command goes out as a whole 64-byte report.
    const uint8_t shortCommand[] = {0x04, 0x01, 0x00, 0x01};  // checksum 0x0001
    // Only 4 bytes are passed, yet the answer must still be a full 64-byte report.
    ASSERT_GT(Write(kCtrlMatch, shortCommand, sizeof shortCommand), 0);
    events = EventLog::Instance().WaitFor(ctrl, 2);
    // The log accumulates, so the first answer stays at index 0 and the new one is at index 1.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].value, 64u);
    EXPECT_EQ(events[1].bytes[3], 0x01);

    // An absent event cannot be waited for, so the pause gives a stray one time to arrive before
    // the log is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(EventLog::Instance().Of(cons).empty()) << "command answers are not consumer events";
}

TEST_F(UsbGateTest, WriteWithoutKeyboardOrWithBadLengthIsRefused) {
    StartLibrary();
    EXPECT_EQ(Write(Command(0x01)), 0) << "no keyboard";
    Plug("kbd");
    // The bad writes start only once the library counts the keyboard. Otherwise their 0 could come
    // from the missing keyboard, as in the write above, and not from the length.
    ASSERT_TRUE(WaitUntil([] { return Count(kCtrlMatch) == 1; }));
    // One byte more than a 64-byte report. The same buffer serves the zero-length write, so there
    // only the length is wrong, while the null write has a valid length and only its pointer is
    // wrong.
    std::vector<uint8_t> tooLong(65, 0x04);
    EXPECT_EQ(Write(kCtrlMatch, tooLong.data(), 65), 0);
    EXPECT_EQ(Write(kCtrlMatch, tooLong.data(), 0), 0);
    EXPECT_EQ(Write(kCtrlMatch, nullptr, 64), 0);
    // The return value alone does not show that nothing went out; the keyboard's own count does.
    EXPECT_EQ(keyboards_[0]->CommandsReceived(), 0);
}

TEST_F(UsbGateTest, ConsumerEventsArriveWithTheirReport) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    for (const char* code : {"0x02FF", "0x0401", "0x1811"}) ASSERT_TRUE(kbd.Ctl({"event", code}));
    auto events = EventLog::Instance().WaitFor(cons, 3);
    ASSERT_EQ(events.size(), 3u);
    // The two report bytes are the event code, low byte first: 0x02FF arrives as FF 02 and 0x1811
    // as 11 18.
    const std::vector<std::vector<uint8_t>> expected{{0xFF, 0x02}, {0x01, 0x04}, {0x11, 0x18}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].kind, USBGATE_EVENT_REPORT);
        EXPECT_EQ(events[i].code, USBGATE_CODE_CONS);
        EXPECT_EQ(events[i].bytes, expected[i]) << "in order, event " << i;
    }
    EXPECT_TRUE(EventLog::Instance().Of(ctrl).empty());
}

TEST_F(UsbGateTest, MalformedPacketsFromAKeyboardAreDropped) {
    SocketKeyboard& kbd = PlugSocketKeyboard("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    // The first word after "raw" is the interface byte, so this packet carries 80 report bytes,
    // more than the 64 of a full report.
    std::vector<std::string> oversize{"raw", "0x01"};
    for (int i = 0; i < 80; ++i) oversize.push_back("0x11");
    ASSERT_TRUE(kbd.Ctl(oversize));
    ASSERT_TRUE(kbd.Ctl({"raw", "0x02"}));                  // an interface byte and no report
    ASSERT_TRUE(kbd.Ctl({"raw", "0x09", "0x01", "0x02"}));  // no such interface
    // A valid event sent last acts as a marker: if it is the first entry in the log, none of the
    // malformed packets before it came through as an event.
    ASSERT_TRUE(kbd.Ctl({"event", "0x1810"}));
    auto events = EventLog::Instance().WaitFor(cons, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bytes, (std::vector<uint8_t>{0x10, 0x18}));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EventLog::Instance().Of(cons).size(), 1u);
    EXPECT_TRUE(EventLog::Instance().Of(ctrl).empty());
    EXPECT_EQ(Count(kCtrlMatch), 1) << "the keyboard stays plugged in";
}

TEST_F(UsbGateTest, StatusIsWrittenNowAndAfterEveryReplugUntilDeleted) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t status = StatusWrite({0x05, 0x03});
    ASSERT_GT(status, 0u);
    const std::vector<uint8_t> expected{0x05, 0x03};
    // No replug has happened yet, so this first report can only come from the status write itself.
    ASSERT_TRUE(WaitUntil([&] { return kbd.StatusReports().size() == 1; }));
    EXPECT_EQ(kbd.StatusReports()[0], expected);

    ASSERT_TRUE(kbd.Ctl({"unplug"}));
    ASSERT_TRUE(kbd.Ctl({"plug"}));
    ASSERT_TRUE(WaitUntil([&] { return kbd.StatusReports().size() == 2; }));
    EXPECT_EQ(kbd.StatusReports()[1], expected);

    // The request is deleted while the keyboard is plugged in, before the second replug, so that
    // replug is the first one with no status left to send.
    ASSERT_EQ(gate_.DeleteRequestFromUnitId(status), 1);
    ASSERT_TRUE(kbd.Ctl({"unplug"}));
    ASSERT_TRUE(kbd.Ctl({"plug"}));
    // Each unplug and each plug adds a count event to the control read, so two rounds make four.
    // Waiting for the fourth proves that the library has noticed the last plug.
    ASSERT_TRUE(WaitUntil([&] { return Counts(ctrl).size() == 4; }));
    // The replug has been seen; a status sent on arrival would already be there.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(kbd.StatusReports().size(), 2u);
    EXPECT_TRUE(EventLog::Instance().Of(status).empty()) << "a status write has no events";
}

TEST_F(UsbGateTest, RequestsWithAWrongTagAreRefused) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    const Report command = Command(0x01);
    const uint8_t status[] = {0x05, 0x02};
    const UsbGateCallback cb = &EventLog::Callback;
    // A non-zero start value makes the later check meaningful: id reads 0 only if the refused
    // request wrote it.
    uint32_t id = 77;
    // Each tag is right for a neighbouring request, wrong for this one.
    EXPECT_EQ(gate_.RequestGetDeviceCount(&kCtrlMatch, nullptr, 0,
                                          UsbGateComputeTag(&kConsMatch, nullptr, 0, nullptr, 0), nullptr),
              0);
    // The tag covers 63 bytes of the command while the request passes 64.
    EXPECT_EQ(gate_.RequestWriteOne(&kCtrlMatch, nullptr, 0, command.data(), 64,
                                    UsbGateComputeTag(&kCtrlMatch, nullptr, 0, command.data(), 63), nullptr),
              0);
    EXPECT_EQ(gate_.RequestAsyncRead(&kCtrlMatch, cb, USBGATE_CODE_CTRL,
                                     UsbGateComputeTag(&kCtrlMatch, cb, USBGATE_CODE_CONS, nullptr, 0), &id),
              0);
    EXPECT_EQ(id, 0u);
    // Here the tag was computed with a null callback while the request passes cb, so the callback
    // is covered by the tag too.
    EXPECT_EQ(gate_.RequestStatusWrite(
                  &kStatMatch, cb, USBGATE_CODE_STATUS, status, 2,
                  UsbGateComputeTag(&kStatMatch, nullptr, USBGATE_CODE_STATUS, status, 2), &id),
              0);
    EXPECT_EQ(gate_.RequestGetDeviceCount(nullptr, nullptr, 0, 0, nullptr), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(kbd.CommandsReceived(), 0);
    EXPECT_TRUE(kbd.StatusReports().empty());
    // With the keyboard counted under the right tag, the refusal of the first request is down to
    // its tag.
    EXPECT_EQ(Count(kCtrlMatch), 1) << "the right tag still counts";
}

}  // namespace
}  // namespace keyvane::test
