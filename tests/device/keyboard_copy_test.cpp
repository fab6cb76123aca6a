/*
 * Checks the ways between keyboard, profile file and working configuration: reading the keyboard
 * into a file, reloading the working configuration from it, and restoring a backup to it. Most
 * tests first write an edited configuration to the virtual keyboard with commit, then read it back
 * or disturb the memory, the connection or the file. The assertions lean on a few marks of that
 * edit: two macros, a macro played at position 9, and position 10 disabled in profile 1 only.
 * Results are looked up in the keyboard's memory, in the loaded image and in the message boxes the
 * fixture's ui records.
 */
#include "device/keyboard_copy.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "device/macro_memory.h"
#include "device/upload.h"
#include "model/profile_store.h"
#include "model/text_format.h"
#include "support/full_folder.h"
#include "upload_fixture.h"

namespace keyvane::test {
namespace {

using KeyboardCopy = UploadTest;

TEST_F(KeyboardCopy, KeyboardReadsBackIntoAProfileFile) {
    editWorkingConfig();
    EXPECT_TRUE(commit(true).written());
    const auto file = home / "copy.fwc";
    EXPECT_EQ(ReadKeyboardToFile(file), 1);
    EXPECT_EQ(ValidateProfileFile(file), 1);

    std::lock_guard lock(workingLock);
    // String pool, macro table and image are emptied first, so that whatever is checked below can
    // only have come from the file.
    ClearStringPool();
    FreeMacroTable();
    FreeImage();
    ASSERT_EQ(LoadImageFile(file), 1);
    ASSERT_EQ(Working().macros.macroCount(), 2);
    EXPECT_EQ(MacroRecordName(Working().macros.records[1]), u"second");
    EXPECT_EQ(Working().macros.records[1].id, 2);
    EXPECT_EQ(Working().macros.records[1].actionCount, 3);
    // Keyboard positions name macros by place: the second macro has id 2 in the copy.
    const KeyEntry& play = Working().image->entries[EntryIndex(2, SlotAt(9))];
    EXPECT_EQ(play.kind, KindPlayMacro);
    EXPECT_EQ(play.value, 2u);
    // Position 10 is disabled in profile 1 and default in profile 0, which would not hold if the
    // read mixed up the profiles' tables.
    EXPECT_EQ(Working().image->entries[EntryIndex(1, SlotAt(10))].kind, KindDisabled);
    EXPECT_EQ(Working().image->entries[EntryIndex(0, SlotAt(10))].kind, KindDefault);
    EXPECT_EQ(Working().image->header.stringBytes, 0u);
}

// One bad field in the macro memory costs the macros, never the key assignments: the tables are
// read and kept, and the user is told.
TEST_F(KeyboardCopy, DamagedMacroMemoryDropsTheMacrosAndKeepsTheKeyTables) {
    editWorkingConfig();
    ASSERT_TRUE(commit(true).written());
    // The intact bytes, put back before each case so that exactly one field is damaged at a time,
    // and once more at the end for the intact read.
    const auto written = keyboard.memory().macroMemory;
    const auto file = home / "copy.fwc";
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"count above 100", 4, 200},
        {"total length beyond the capacity", 3, 0x20},
        {"total length below the header", 2, 3},
        {"record offset beyond the total length", 16, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a read that wrote nothing would go unnoticed, as the file of the case
        // before would load instead.
        std::filesystem::remove(file);
        keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) {
            k.memory().macroMemory = written;
            k.memory().macroMemory[c.at] = c.value;
        });
        bool macrosDropped = false;
        ASSERT_EQ(ReadKeyboardToFile(file, &macrosDropped), 1);
        EXPECT_TRUE(macrosDropped);
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        ASSERT_EQ(LoadImageFile(file), 1);
        EXPECT_EQ(Working().macros.macroCount(), 0);
        EXPECT_EQ(Working().image->entries[EntryIndex(1, SlotAt(10))].kind, KindDisabled);
        // The assignment still says to play a macro although no macro was loaded: dropping the
        // macros does not rewrite the key tables.
        EXPECT_EQ(Working().image->entries[EntryIndex(2, SlotAt(9))].kind, KindPlayMacro);
    }

    // Loading from the keyboard tells the user, once, and keeps the key assignments.
    ui.boxes.clear();
    EXPECT_EQ(ReloadFromKeyboard(false), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, text("EXTRA_MACROS_DAMAGED"));
    std::lock_guard lock(workingLock);
    EXPECT_EQ(Working().image->entries[EntryIndex(1, SlotAt(10))].kind, KindDisabled);

    // An intact memory reads without a word.
    bool macrosDropped = true;
    keyboard.withKeyboard([&](vkbd::VirtualKeyboard& k) { k.memory().macroMemory = written; });
    EXPECT_EQ(ReadKeyboardToFile(file, &macrosDropped), 1);
    EXPECT_FALSE(macrosDropped);
}

TEST_F(KeyboardCopy, KeyboardGoingAwayDuringTheReadWritesNoFile) {
    const auto file = home / "copy.fwc";
    // Moves the unplugging one report further each round, from report 0 to report 19, so that the
    // read is cut at a different step each time.
    for (size_t at = 0; at < 20; ++at) {
        SCOPED_TRACE(at);
        // The hook's index counts from the last clear, so this makes at relative to the read of
        // this round.
        keyboard.clearReceived();
        keyboard.onReport([&](size_t index, vkbd::VirtualKeyboard& k) {
            if (index == at) k.faults().UnplugAfter(1);
        });
        EXPECT_EQ(ReadKeyboardToFile(file), 0);
        EXPECT_FALSE(std::filesystem::exists(file));
        // The hook goes first, or it could unplug the keyboard again during the reconnect. Each
        // drain lets the unplug or plug event reach the link, and the last wait lets the
        // connection sequence end before the next round counts reports.
        keyboard.onReport(nullptr);
        keyboard.drain();
        keyboard.plug();
        keyboard.drain();
        WaitForConnectionSequences();
    }
}

TEST_F(KeyboardCopy, ReloadMakesTheWorkingConfigurationTheKeyboards) {
    editWorkingConfig();
    EXPECT_TRUE(commit(true).written());
    ResetWorkingConfig();
    SetUploader(&KeyboardUploader());
    EXPECT_EQ(ReloadFromKeyboard(false), 1);
    {
        std::lock_guard lock(workingLock);
        EXPECT_EQ(Working().macros.macroCount(), 2);
    }
    EXPECT_TRUE(std::filesystem::exists(ProfileFilePath(0)));
    EXPECT_EQ(ui.keyButtonRedraws, 1);
    EXPECT_EQ(ui.applyStates, (std::vector<bool>{false}));

    // A keyboard that cannot be read leaves a default image.
    keyboard.unplug();
    keyboard.drain();
    WaitForConnectionSequences();
    EXPECT_EQ(ReloadFromKeyboard(true), 1);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(Working().macros.macroCount(), 0);
    ASSERT_TRUE(Working().image);
    EXPECT_EQ(Working().image->entries[EntryIndex(1, SlotAt(10))].kind, KindDefault);
    EXPECT_EQ(ui.applyStates.size(), 1u);
}

TEST_F(KeyboardCopy, RestoreWritesAllProfilesFromABackup) {
    editWorkingConfig();
    const auto backup = home / "backup.fwc";
    ASSERT_TRUE(SaveConfigToFile(true, backup));
    ResetWorkingConfig();
    SetUploader(&KeyboardUploader());

    EXPECT_EQ(RestoreFromFile(backup), 1);
    const vkbd::Memory m = keyboard.memory();
    // Position 9 carries the same action in all three profiles, while position 10 is emptied in
    // profile 1 alone; together they show that every profile was written, each with its own table.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(ActionAt(m.keyActions[p], 9), (KeyAction{5, 1, 1}));
    EXPECT_EQ(ActionAt(m.keyActions[1], 10), (KeyAction{0, 0, 0}));
    EXPECT_EQ(ui.applyStates, (std::vector<bool>{false}));

    std::ofstream(home / "bad.fwc") << "not a profile";
    EXPECT_EQ(RestoreFromFile(home / "bad.fwc"), 0);
}

// What the upload came to is told once the working configuration's lock is free again.
TEST_F(KeyboardCopy, RestoreTellsTheUploadsOutcomeOnceTheLockIsFree) {
    editWorkingConfig();
    const auto backup = home / "backup.fwc";
    ASSERT_TRUE(SaveConfigToFile(true, backup));
    FakeUploader uploader;
    uploader.outcome.status = UploadStatus::NotKept;
    uploader.outcome.namesLeftOut = true;
    std::vector<bool> locksFree;
    // Runs as each box is shown and notes whether the locks were free at that moment. The
    // uploader's own record must say the opposite, since the upload runs under the lock.
    ui.onBox = [&] { locksFree.push_back(ConfigurationLocksFree()); };

    EXPECT_EQ(RestoreFromFile(backup), ResultNotKept);
    ASSERT_EQ(uploader.calls.size(), 1u);
    EXPECT_TRUE(uploader.calls[0].allProfiles);
    EXPECT_FALSE(uploader.calls[0].locksFree);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, text("EXTRA_PROFILE_SPACE_TIGHT"));
    EXPECT_EQ(ui.boxes[1].text, text("EXTRA_CONFIG_NOT_KEPT"));
    EXPECT_EQ(locksFree, (std::vector<bool>{true, true}));
    // The hook refers to the local locksFree, so it must not outlive this test body.
    ui.onBox = nullptr;
}

// A file that changed or became unreadable after it validated fails the restore and changes
// nothing: not the keyboard, not the profile cache file, not the working configuration.
TEST_F(KeyboardCopy, RestoreThatCannotLoadItsFileChangesNothing) {
    editWorkingConfig();
    ASSERT_TRUE(commit(true).written());
    ASSERT_TRUE(EnsureDataFolder());
    ASSERT_TRUE(SaveConfigToFile(true, ProfileFilePath(0)));
    const std::string cache = ReadBytes(ProfileFilePath(0));
    const vkbd::Memory before = keyboard.memory();
    SetUploader(&KeyboardUploader());
    // Forgets the commit's reports, so that the count of 0 below speaks for the failed installs
    // alone.
    keyboard.clearReceived();

    const auto backup = home / "backup.fwc";
    ASSERT_TRUE(SaveConfigToFile(true, backup));
    const std::string whole = ReadBytes(backup);
    // The second entry is the backup with its last byte missing. The files go straight to
    // InstallProfileFile, which has to refuse them by itself.
    const std::string swapped[] = {"", whole.substr(0, whole.size() - 1), "not a profile"};
    for (const std::string& bytes : swapped) {
        WriteBytes(backup, bytes);
        EXPECT_EQ(InstallProfileFile(backup), 0);
    }
    EXPECT_EQ(InstallProfileFile(home / "gone.fwc"), 0);

    EXPECT_EQ(keyboard.received().size(), 0u);
    EXPECT_EQ(keyboard.memory().keyActions, before.keyActions);
    EXPECT_EQ(keyboard.memory().macroMemory, before.macroMemory);
    EXPECT_EQ(ReadBytes(ProfileFilePath(0)), cache);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(Working().macros.macroCount(), 2);
    EXPECT_EQ(Working().image->entries[EntryIndex(1, SlotAt(10))].kind, KindDisabled);
    EXPECT_TRUE(ui.applyStates.empty());
}

}  // namespace
}  // namespace keyvane::test

namespace keyvane::test {
namespace {

TEST_F(KeyboardCopy, AFullDataFolderKeepsWhatWasReadAndSaysWhyOnce) {
    editWorkingConfig();
    ASSERT_TRUE(commit(true).written());
    const FullFolder full(home / "full");
    // Mounting needs rights that not every machine grants, so the test is skipped there, not
    // failed.
    if (!full.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    ScopedEnv data{"XDG_DATA_HOME", (home / "full").string()};
    ResetWorkingConfig();

    ui.boxes.clear();
    // The reload counts as a success although its cache file cannot be saved: the configuration
    // read from the keyboard stays in use, and the box gives the system's text for ENOSPC.
    EXPECT_EQ(ReloadFromKeyboard(false), 1);
    {
        std::lock_guard lock(workingLock);
        EXPECT_EQ(Working().image->entries[EntryIndex(1, SlotAt(10))].kind, KindDisabled) << "defaults shown";
        EXPECT_EQ(Working().macros.macroCount(), 2);
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, FormatTextWithString(text("EXTRA_CACHE_NOT_SAVED"), std::strerror(ENOSPC)));
    // The save fails again, but the number of boxes stays at 1.
    EXPECT_EQ(ReloadFromKeyboard(false), 1);
    EXPECT_EQ(ui.boxes.size(), 1u) << "said once";
}

}  // namespace
}  // namespace keyvane::test
