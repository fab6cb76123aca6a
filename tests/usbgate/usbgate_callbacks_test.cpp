// libUsbGate's registrations and callbacks: unit ids, deleting a registration, callbacks that
// block, delete themselves or end the library, and End and Init again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "usbgate_fixture.h"

namespace keyvane::test {
namespace {

// Checks how long a registration lives and which thread its callback may hold up. Each test plugs
// a keyboard, starts the library and registers reads, then provokes callbacks with a consumer
// event or a command and looks for them in the EventLog. Hooks are set before the provoking event
// and run inside the callback, ahead of its log entry, so a logged event means its hook has
// returned. Where no call is expected, the test allows 100 ms for a stray one before counting.
TEST_F(UsbGateTest, UnitIdsStartAboveZeroAndIncreaseAndDeleteStopsTheCallback) {
    Plug("kbd");
    StartLibrary();
    uint32_t first = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t second = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    uint32_t third = StatusWrite({0x05, 0x02});
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);

    ASSERT_TRUE(keyboards_[0]->Ctl({"event", "0x1810"}));
    ASSERT_EQ(EventLog::Instance().WaitFor(first, 1).size(), 1u);

    EXPECT_EQ(gate_.DeleteRequestFromUnitId(first), 1);
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(first), 0) << "already deleted";
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(0), 0);
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(third), 1);
    ASSERT_TRUE(keyboards_[0]->Ctl({"event", "0x1811"}));
    // A command sent after the event brings an answer to the read that is still registered;
    // waiting for it gives the deleted read time to show a wrong call.
    ASSERT_GT(Write(Command(0x01)), 0);
    EventLog::Instance().WaitFor(second, 1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EventLog::Instance().Of(first).size(), 1u) << "no call after DeleteRequestFromUnitId returned";
}

// If one thread ran both callbacks, the answer would stay stuck behind the blocked hook and the
// wait for it would end after 5 seconds with nothing.
TEST_F(UsbGateTest, BlockedConsumerCallbackDoesNotHoldBackCommandAnswers) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    // The consumer callback waits for the thread that waits for the command answer, as the
    // program's G-bank handler waits for its user interface thread.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> entered{false};
    EventLog::Instance().SetHook(cons, [&](const SeenEvent&) {
        entered = true;
        released.wait();
    });
    ASSERT_TRUE(kbd.Ctl({"event", "0x02FF"}));
    ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
    ASSERT_GT(Write(Command(0x03)), 0);
    auto answers = EventLog::Instance().WaitFor(ctrl, 1);
    // Released before the answers are checked, so a failed check does not leave the callback
    // blocked.
    release.set_value();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].bytes[3], 0x03);
    // The consumer event is logged only after its hook returns, so this wait also makes sure the
    // hook is finished with the local variables.
    EXPECT_NE(answers[0].thread, EventLog::Instance().WaitFor(cons, 1).at(0).thread);
}

// Deleting from inside the callback must not wait for that same callback to finish, or it would
// wait for itself.
TEST_F(UsbGateTest, ACallbackMayDeleteItsOwnRegistration) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    // -1 means the hook has not run; 0 and 1 are results of the delete.
    std::atomic<int> deleted{-1};
    EventLog::Instance().SetHook(
        cons, [&](const SeenEvent& e) { deleted = gate_.DeleteRequestFromUnitId(e.unitId); });
    ASSERT_TRUE(kbd.Ctl({"event", "0x1810"}));
    ASSERT_TRUE(WaitUntil([&] { return deleted.load() != -1; }));
    EXPECT_EQ(deleted.load(), 1);
    ASSERT_TRUE(kbd.Ctl({"event", "0x1811"}));
    std::this_thread::sleep_for(100ms);
    // The one entry is the first event, logged after its hook had deleted the registration. The
    // second event must add nothing.
    EXPECT_EQ(EventLog::Instance().Of(cons).size(), 1u);
}

// Callbacks may run on the thread that reads the keyboard; End called from one must neither
// wait for that thread nor leave it running on freed state.
TEST_F(UsbGateTest, ACallbackMayEndTheLibrary) {
    Plug("kbd");
    StartLibrary();
    uint32_t ctrl = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    std::atomic<int> ended{-1};
    EventLog::Instance().SetHook(ctrl, [&](const SeenEvent&) { ended = gate_.End(); });
    ASSERT_GT(Write(Command(0x01)), 0);
    ASSERT_TRUE(WaitUntil([&] { return ended.load() != -1; }));
    EXPECT_EQ(ended.load(), 1);
    // The entry is written after the hook, so seeing it shows that End returned into the callback
    // and the callback ran to its end.
    ASSERT_EQ(EventLog::Instance().WaitFor(ctrl, 1).size(), 1u) << "the callback returns";
    EXPECT_EQ(Count(kCtrlMatch), 0);

    // The keyboard stayed plugged in, so the restarted library finds it again. Command 0x02 tells
    // the new answer from the earlier one to 0x01.
    StartLibrary();
    uint32_t again = Read(kCtrlMatch, USBGATE_CODE_CTRL);
    ASSERT_GT(Write(Command(0x02)), 0);
    auto answers = EventLog::Instance().WaitFor(again, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].bytes[3], 0x02);
}

TEST_F(UsbGateTest, EndStopsEveryCallbackAndInitStartsAgain) {
    KeyboardPeer& kbd = Plug("kbd");
    StartLibrary();
    uint32_t cons = Read(kConsMatch, USBGATE_CODE_CONS);
    EXPECT_EQ(gate_.End(), 1);
    ASSERT_TRUE(kbd.Ctl({"event", "0x1810"}));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(EventLog::Instance().Of(cons).empty());
    EXPECT_EQ(Count(kCtrlMatch), 0) << "nothing answers after End";
    // End dropped the registration, so its old id is unknown.
    EXPECT_EQ(gate_.DeleteRequestFromUnitId(cons), 0);

    StartLibrary();
    EXPECT_EQ(Count(kCtrlMatch), 1);
    uint32_t again = Read(kConsMatch, USBGATE_CODE_CONS);
    EXPECT_GT(again, cons) << "unit ids are not reused";
}

}  // namespace
}  // namespace keyvane::test
