#include "device/presence.h"

#include <thread>

#include "device/command_set.h"
#include "device_test_fixture.h"
#include "model/lang_text.h"
#include "platform/window_messages.h"

namespace keyvane::test {
namespace {

class Presence : public DeviceLinkTest {
protected:
    void SetUp() override {
        keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
            // Two recognisable values: the first byte of the default table, and a 3 from which the
            // macro capacity follows as 3 × 128 = 384.
            k.memory().defaultKeyActions[0] = 0x07;
            k.memory().deviceInfo[11] = 3;
        });
        ResetWorkingConfig();
        ResetDeviceState();
        StartDeviceLink();
    }
    // The order matters: drain delivers the event that starts a sequence, and the wait then sees
    // it to its end.
    void plugAndSettle() {
        keyboard.plug();
        keyboard.drain();
        WaitForConnectionSequences();
    }
    void unplugAndSettle() {
        keyboard.unplug();
        keyboard.drain();
        WaitForConnectionSequences();
    }
    std::vector<uint32_t> messageIds() {
        std::vector<uint32_t> ids;
        for (auto& m : ui.messagesNow()) ids.push_back(m.msg);
        return ids;
    }
};

TEST_F(Presence, ArrivalReadsTheKeyboardAndOpensTheWindowOnce) {
    plugAndSettle();
    EXPECT_EQ(CurrentDefaultKeyActions()[0], 0x07);
    EXPECT_EQ(Device().macroCapacity, 3u * 128);
    EXPECT_EQ(Device().connectedCount, 1);
    EXPECT_EQ(messageIds(), (std::vector<uint32_t>{MSG_PROFILE, MSG_OPEN}));
    EXPECT_EQ(ui.messages[0].wParam, CODE_PROFILE);
    EXPECT_FALSE(ui.messages[0].posted);
    EXPECT_TRUE(ui.messages[1].posted);
    EXPECT_EQ(ui.trayIcons, (std::vector<int>{ICON_CONNECTED}));

    // Set by hand so that the return to -1 on removal can be seen.
    Device().activeProfile = 1;
    unplugAndSettle();
    EXPECT_EQ(Device().activeProfile, -1);
    EXPECT_EQ(Device().connectedCount, 0);
    EXPECT_EQ(messageIds().back(), MSG_DEVICE_REMOVED);
    EXPECT_EQ(ui.windowHidden, 1);

    plugAndSettle();
    // The second arrival brings the profile message again but no second MSG_OPEN.
    EXPECT_EQ(messageIds(), (std::vector<uint32_t>{MSG_PROFILE, MSG_OPEN, MSG_DEVICE_REMOVED, MSG_PROFILE}));
    EXPECT_EQ(ui.trayIcons, (std::vector<int>{ICON_CONNECTED, ICON_NO_KEYBOARD, ICON_CONNECTED}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Presence, SameCountDoesNothingAndStartSuppressionHolds) {
    Device().suppressAutoShow = 1;
    plugAndSettle();
    // The count is already 1, so this run adds neither message nor icon.
    RunConnectionSequence(1);
    EXPECT_EQ(messageIds(), (std::vector<uint32_t>{MSG_PROFILE}));
    EXPECT_EQ(ui.trayIcons.size(), 1u);
}

TEST_F(Presence, TrayIconWaitsForTheMainDialog) {
    ui.initialised = false;
    keyboard.plug();
    keyboard.drain();
    // Three polling intervals give a sequence that did not wait the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kInitialisedPollMs));
    EXPECT_TRUE(ui.trayIcons.empty());
    EXPECT_EQ(Device().connectedCount, 0);
    // Must come before the wait, since the sequence cannot finish until the dialog is initialised.
    ui.initialised = true;
    WaitForConnectionSequences();
    EXPECT_EQ(ui.trayIcons, (std::vector<int>{ICON_CONNECTED}));
    EXPECT_EQ(Device().connectedCount, 1);
}

TEST_F(Presence, UnreadableDefaultTableKeepsThePreviousOneAndSaysSo) {
    // Three wrong answers spoil the table read; the capacity, read separately, still arrives.
    faults([](vkbd::FaultInjector& f) { f.WrongCommand(3); });
    plugAndSettle();
    EXPECT_EQ(CurrentDefaultKeyActions(), BuiltInDefaultKeyActions());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, LangText("MAIN_DEFAULT_MATRIX_PROMPT", CurrentLanguageIndex()));
    EXPECT_EQ(Device().macroCapacity, 3u * 128);
}

// Arrival reads that must be woken by the removal rather than end by waiting.
class PresenceWaitingLong : public Presence {
    LongAnswerWaits waits_;
};

TEST_F(PresenceWaitingLong, RemovalDuringArrivalLeavesNothingHanging) {
    // The keyboard goes away after answering two reports of the arrival's reads.
    faults([](vkbd::FaultInjector& f) { f.UnplugAfter(2); });
    const auto start = std::chrono::steady_clock::now();
    plugAndSettle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLongAnswerWait) << "the arrival waited instead of ending";
    EXPECT_EQ(Device().connectedCount, 0);
    EXPECT_EQ(ui.trayIcons.back(), ICON_NO_KEYBOARD);
    EXPECT_TRUE(ui.boxes.empty());

    faults([](vkbd::FaultInjector& f) { f.Clear(); });
    plugAndSettle();
    EXPECT_EQ(Device().connectedCount, 1);
    EXPECT_EQ(CurrentDefaultKeyActions()[0], 0x07);
    EXPECT_EQ(Device().macroCapacity, 3u * 128);
}

}  // namespace
}  // namespace keyvane::test
