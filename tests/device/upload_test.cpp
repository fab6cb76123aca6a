#include "device/upload.h"

#include "device/active_profile.h"
#include "device/macro_memory.h"
#include "upload_fixture.h"

namespace keyvane::test {
namespace {

using Upload = UploadTest;

TEST_F(Upload, WritesMacroMemoryAndTheActiveProfilesTable) {
    editWorkingConfig();
    Device().activeProfile = 1;
    EXPECT_EQ(commit(false).status, UploadStatus::Written);
    const vkbd::Memory m = keyboard.memory();
    EXPECT_EQ(ActionAt(m.keyActions[1], 9), (KeyAction{5, 1, 1}));
    EXPECT_EQ(ActionAt(m.keyActions[1], 10), (KeyAction{0, 0, 0}));
    EXPECT_EQ(m.keyActions[0], BuiltInDefaultKeyActions());
    const auto macros = DecodeMacroMemory(m.macroMemory, "");
    ASSERT_TRUE(macros);
    ASSERT_EQ(macros->size(), 2u);
    EXPECT_EQ(MacroRecordName((*macros)[1]), u"second");
    EXPECT_TRUE(ui.boxes.empty());

    // Open, one macro memory packet (16 + 4 + 2 * (4 + 12) + 22 = 74 bytes: two), six table
    // packets, close; then both read back.
    EXPECT_EQ(keyboard.receivedCount(), 1u + 2u + 6u + 1u + 2u + 6u);
}

TEST_F(Upload, AllProfilesAndNoMacros) {
    {
        std::lock_guard lock(workingLock);
        Working().image->entries[EntryIndex(2, SlotAt(11))] = {KindStopMacro, 0, 0, 0, 0};
    }
    EXPECT_EQ(commit(true).status, UploadStatus::Written);
    const vkbd::Memory m = keyboard.memory();
    EXPECT_EQ(ActionAt(m.keyActions[2], 11), (KeyAction{5, 2, 0}));
    const auto header = ReadMacroMemoryHeader(m.macroMemory);
    EXPECT_EQ(header->totalLength, 16);
    EXPECT_EQ(header->count, 0);
    EXPECT_EQ(keyboard.receivedCount(), 1u + 1u + 18u + 1u + 1u + 18u);
}

TEST_F(Upload, NamesAreDroppedFirstWhenMemoryIsShort) {
    // 128 bytes: one macro of 26 actions fits only without its 10-character name.
    Device().macroCapacity = 128;
    {
        std::lock_guard lock(workingLock);
        ReplaceMacroTable({Macro(1, u"0123456789", 26)});
    }
    Device().activeProfile = 0;
    UploadOutcome outcome = commit(false);
    EXPECT_EQ(outcome.status, UploadStatus::Written);
    EXPECT_TRUE(outcome.namesLeftOut);
    const auto header = ReadMacroMemoryHeader(keyboard.memory().macroMemory);
    EXPECT_EQ(header->totalLength, 126);
    EXPECT_EQ(keyboard.memory().macroMemory[18 + 3], 0);  // name length
    EXPECT_EQ(UploadMessageKeys(outcome), Keys{"EXTRA_PROFILE_SPACE_TIGHT"});

    Device().macroCapacity = 125;
    keyboard.clearReceived();
    outcome = commit(false);
    EXPECT_EQ(outcome.status, UploadStatus::MacrosTooLong);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    EXPECT_EQ(UploadMessageKeys(outcome), Keys{"EXTRA_MACRO_TOO_LONG"});
    EXPECT_TRUE(ui.boxes.empty()) << "the upload runs under both locks and shows nothing";
}

// A write the keyboard answers but does not store: the read-back finds it, wherever it falls.
TEST_F(Upload, ReadBackFindsAWriteTheKeyboardDidNotKeep) {
    editWorkingConfig();
    // Open, macro memory packets 1 and 2, the tables' packets 3 to 20.
    for (size_t at : {size_t{1}, size_t{2}, size_t{3}, size_t{14}, size_t{20}}) {
        SCOPED_TRACE(at);
        keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard& k) {
            if (index == at) k.faults().CorruptWrites(1);
        });
        keyboard.clearReceived();
        const UploadOutcome outcome = commit(true);
        EXPECT_EQ(outcome.status, UploadStatus::NotKept);
        EXPECT_EQ(UploadResult(outcome), ResultNotKept);
        EXPECT_EQ(UploadMessageKeys(outcome), Keys{"EXTRA_CONFIG_NOT_KEPT"});
    }
    keyboard.onReport(nullptr);
    EXPECT_TRUE(commit(true).written());
    EXPECT_TRUE(ui.boxes.empty());
}

// Whether the macros fit is not known while the keyboard has not told its capacity: a keyboard
// that does not answer is said not to answer.
TEST_F(Upload, KeyboardThatDoesNotAnswerIsNotSaidToBeTooSmall) {
    editWorkingConfig();
    Device().macroCapacity = 0;
    Device().activeProfile = 0;
    faults([](vkbd::FaultInjector& f) { f.WrongCommand(3); });
    const UploadOutcome outcome = commit(false);
    EXPECT_EQ(outcome.status, UploadStatus::CapacityUnknown);
    EXPECT_EQ(UploadMessageKeys(outcome), Keys{"EXTRA_KEYBOARD_NO_ANSWER"});
    EXPECT_EQ(keyboard.receivedCount(), 3u);  // the device information read alone

    // Once it answers, its capacity is read and the upload goes ahead.
    EXPECT_TRUE(commit(false).written());
    EXPECT_EQ(Device().macroCapacity, 4096u);
}

TEST_F(Upload, UnknownActiveProfileSendsNothing) {
    faults([](vkbd::FaultInjector& f) { f.WrongCommand(3); });
    const UploadOutcome outcome = commit(false);
    EXPECT_EQ(outcome.status, UploadStatus::ProfileUnknown);
    EXPECT_TRUE(UploadMessageKeys(outcome).empty());
    EXPECT_EQ(keyboard.receivedCount(), 3u);  // the device information read alone
}

// Every fault the keyboard can inject, at every packet of an upload of all profiles: the upload
// reports failure, stops sending data after the failed packet, and a clean upload afterwards
// (after a replug where the keyboard went away) succeeds.

// What an upload of all profiles that failed at packet failed tells: which command, whether the
// keyboard was gone, and what the keyboard had taken before (open, macro memory packets 1 and 2,
// six packets per table, close; a failure at the close shows in the read-back).
void expectStoppedAt(const UploadOutcome& outcome, size_t failed, bool gone) {
    const UploadStep step = failed == 0   ? UploadStep::OpenSession
                            : failed <= 2 ? UploadStep::MacroMemory
                            : failed <= 20 ? UploadStep::KeyActions
                                           : UploadStep::ReadBack;
    EXPECT_EQ(outcome.status, gone ? UploadStatus::KeyboardGone : UploadStatus::CommandFailed);
    EXPECT_EQ(static_cast<int>(outcome.failedStep), static_cast<int>(step));
    EXPECT_EQ(outcome.deviceResult == ResultNoKeyboard, gone);
    EXPECT_EQ(outcome.macrosWritten, failed >= 3);
    EXPECT_EQ(outcome.partlyWritten(), failed >= 3);
    EXPECT_EQ(outcome.tablesWritten, failed >= 21 ? 3 : failed >= 3 ? static_cast<int>(failed - 3) / 6 : 0);
    EXPECT_TRUE(UploadMessageKeys(outcome).empty());
}

TEST_F(Upload, FaultAtEveryPacketFailsTheUpload) {
    editWorkingConfig();
    const size_t packets = 1 + 2 + 18 + 1;
    const size_t readBack = 2 + 18;
    struct Fault {
        const char* name;
        std::function<void(vkbd::FaultInjector&)> arm;
        bool unplugs;
        bool fails;
    };
    const Fault faultsTable[] = {
        {"busy marker three times", [](vkbd::FaultInjector& f) { f.Busy(0xFF, 3); }, false, true},
        {"refusal three times", [](vkbd::FaultInjector& f) { f.Busy(0xFE, 3); }, false, true},
        {"wrong command byte three times", [](vkbd::FaultInjector& f) { f.WrongCommand(3); }, false, true},
        {"busy marker twice", [](vkbd::FaultInjector& f) { f.Busy(0xFF, 2); }, false, false},
        {"keyboard unplugged", [](vkbd::FaultInjector& f) { f.UnplugAfter(1); }, true, true},
    };
    for (const Fault& fault : faultsTable) {
        for (size_t at = 0; at < packets; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at packet " + std::to_string(at));
            keyboard.clearReceived();
            keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard& k) {
                if (index == at) fault.arm(k.faults());
            });
            // A session the keyboard does not open fails the upload; the closing packet's result
            // is not examined. A keyboard that goes away still answers its last packet, so the
            // upload fails when a data packet or the read-back follows it.
            const bool harmless = !fault.unplugs && at == packets - 1;
            const bool failsUpload = fault.fails && !harmless;
            const UploadOutcome outcome = commit(true);
            EXPECT_EQ(outcome.written(), !failsUpload);
            if (failsUpload) expectStoppedAt(outcome, fault.unplugs ? at + 1 : at, fault.unplugs);
            // Nothing is sent after a failed packet but the closing of the session; a packet
            // that fails is sent three times in all. A clean upload is read back.
            const size_t sent = fault.unplugs ? at + 1 : failsUpload ? at + 3 + 1 : packets + 2 + readBack;
            EXPECT_EQ(keyboard.receivedCount(), sent);
            keyboard.onReport(nullptr);
            keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().Clear(); });
            if (fault.unplugs) {
                keyboard.drain();
                keyboard.plug();
                keyboard.drain();
                WaitForConnectionSequences();
            }
        }
    }
    EXPECT_TRUE(commit(true).written());
    EXPECT_EQ(ActionAt(keyboard.memory().keyActions[2], 9), (KeyAction{5, 1, 1}));
}

TEST_F(Upload, ActiveProfileIsReadOnceAndFollowsChanges) {
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().deviceInfo[10] = 2; });
    EXPECT_EQ(GetActiveProfile(), 2);
    const size_t sent = keyboard.receivedCount();
    EXPECT_EQ(GetActiveProfile(), 2);
    EXPECT_EQ(keyboard.receivedCount(), sent);

    EXPECT_EQ(SetActiveProfile(1).result(), 1);
    EXPECT_EQ(keyboard.memory().deviceInfo[10], 1);
    EXPECT_EQ(Device().activeProfile, 1);
    EXPECT_EQ(keyboard.memory().deviceInfo[11], 32);  // the rest of the block is kept

    keyboard.clearReceived();
    EXPECT_EQ(SetActiveProfile(3).result(), ResultBadProfile);
    EXPECT_EQ(SetActiveProfile(-1).result(), 0);
    EXPECT_EQ(keyboard.receivedCount(), 0u);

    // A failed write forgets the cache; a failed read keeps it. The read follows the read-back
    // of the last switch, so a fence goes first: the write is the third report.
    keyboard.onReport([](size_t index, vkbd::VirtualKeyboard& k) {
        if (index == 2) k.faults().Busy(0xFE, 3);
    });
    EXPECT_EQ(SetActiveProfile(0).result(), ResultRefused);
    EXPECT_EQ(Device().activeProfile, kProfileUnknown);
    keyboard.onReport(nullptr);
    Device().activeProfile = 1;
    faults([](vkbd::FaultInjector& f) { f.WrongCommand(3); });
    EXPECT_EQ(SetActiveProfile(0).result(), ResultNoAnswer);
    EXPECT_EQ(Device().activeProfile, 1);
}

}  // namespace
}  // namespace keyvane::test
