// Apply in the main window: what it writes, what each outcome of the upload tells the user, the
// busy indicator around it, OK and the ways out with edits not applied, and Restore defaults.
#include <filesystem>

#include "device/device_state.h"
#include "device/upload.h"
#include "main_keys_fixture.h"
#include "model/key_button_map.h"
#include "model/key_captions.h"
#include "model/profile_store.h"
#include "support/fake_uploader.h"
#include "ui/busy_indicator.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// These tests edit the working configuration, press a button of the main window, and then compare
// the in-memory entries, the tables held by the simulated keyboard, and the boxes and log lines
// that came out. reassignA(0) is the usual start: it makes key A of profile 0 type B and leaves an
// edit pending, so that Apply has something to send. An answer to a question has to be queued
// before the click that raises it. The table of upload outcomes runs against FakeUploader, while
// the other uploads go to the simulated keyboard.
TEST_F(MainKeysTest, ApplyWritesTheActiveProfilesTableAndTheCacheFile) {
    reassignA(0);
    ASSERT_TRUE(enabled(kApply));
    click(kApply);
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
    EXPECT_EQ(keyboard.memory().keyActions[1], CurrentDefaultKeyActions()) << "only the active profile";
    EXPECT_FALSE(enabled(kApply));
    EXPECT_FALSE(Edits().unsavedChanges);

    // The cache file holds the edit: throwing the working copy away brings it back.
    {
        // Held over the whole swap, so that no other user of the lock meets a configuration that
        // is half freed. With pool, macros and image gone, the entry read at the end can only come
        // from the file.
        std::lock_guard lock(workingLock);
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        ASSERT_EQ(LoadImageFile(ProfileFilePath(0)), 1);
        EXPECT_EQ(entry(0, 0x1E).kind, KindKey);
    }
}

// Close and Exit with an edit not applied ask as a profile switch does; "/Kill" does not ask.
TEST_F(MainKeysTest, ExitWithUnappliedEditsAsksFirstAndKillDoesNot) {
    // ends and applied are separate because No ends the program without writing, while Cancel does
    // neither.
    struct Case {
        const char* way;
        std::function<void()> exit;
        int answer;  // 0: no question expected
        bool ends, applied;
    };
    const Case cases[] = {
        {"Close, Cancel", [this] { click(kClose); }, IDCANCEL, false, false},
        {"tray Exit, No", [this] { dlg->onCommand(CKeyvaneDlg::CMD_EXIT); }, IDNO, true, false},
        {"/Kill", [this] { dlg->handleMessage(MSG_KILL, CODE_KILL, 0); }, 0, true, false},
        {"Close, Yes", [this] { click(kClose); }, IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Each case must start from the default table, or a case that expects nothing applied
        // could not be told from one that wrote.
        ASSERT_EQ(keyboard.memory().keyActions[0], CurrentDefaultKeyActions());
        bool ended = false;
        // Set anew in each round because the callback refers to this round's local variable, and
        // after Cancel the same window lives on into the next case.
        dlg->onEnded = [&ended](int) { ended = true; };
        boxes.clear();
        reassignA(0);
        if (c.answer) answers.push_back(c.answer);
        c.exit();
        EXPECT_EQ(boxes, c.answer ? std::vector<std::string>{text("MAIN_EXIT_PROMPT")} : std::vector<std::string>{});
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(keyboard.memory().keyActions[0], c.applied ? FactoryTableWithAAsB() : CurrentDefaultKeyActions());
        if (!c.ends) {
            EXPECT_TRUE(enabled(kApply)) << "the edit is still there";
            continue;
        }
        // The program would end here: the next case meets a window as a new start does.
        TearDown();
        // SetUp follows even the last case, so the framework's own TearDown at the end of the test
        // still finds a window to take down.
        SetUp();
    }
}

TEST_F(MainKeysTest, OkAppliesThenHidesTheWindow) {
    reassignA(0);
    // 1 is IDOK, the dialog's OK button.
    click(1);
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainKeysTest, ApplyWithNothingPendingOnlyShowsTheIndicator) {
    BusyIndicator* busy = dlg->busyIndicator();
    // Called directly because Apply is disabled while nothing is pending, and a click on it would
    // do nothing.
    dlg->keyPanel()->ApplyNow();
    // The count is checked instead of visibility, since the indicator may come and go between two
    // looks.
    EXPECT_TRUE(waitFor([&] { return busy->timesShown() == 1; }));
    EXPECT_TRUE(waitFor([&] { return !busy->isVisible(); }));
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    EXPECT_EQ(logged().find("apply"), std::string::npos);
}

TEST_F(MainKeysTest, TheIndicatorAnimatesWhileShown) {
    BusyIndicator* busy = dlg->busyIndicator();
    busy->begin();
    ASSERT_TRUE(waitFor([&] { return busy->isVisible(); }));
    const int first = busy->frame();
    // Any other frame will do, as several steps may pass between two looks.
    EXPECT_TRUE(waitFor([&] { return busy->frame() != first; })) << "timer 1050 steps the pictures";
    busy->end();
    EXPECT_TRUE(waitFor([&] { return !busy->isVisible(); }));
}

TEST_F(MainKeysTest, FailedApplyLeavesApplyEnabled) {
    struct Case {
        const char* name;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"keyboard unplugged", [this] { keyboard.unplug(); }},
        {"keyboard unplugged during the upload",
         [this] { keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().UnplugAfter(2); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the keyboard unplugged. It has to be back before the edit, so that
        // the fault armed below is the only one.
        keyboard.plug();
        reassignA(0);
        c.arm();
        click(kApply);
        EXPECT_TRUE(enabled(kApply));
        EXPECT_TRUE(Edits().unsavedChanges);
        EXPECT_NE(logged().find("apply 1 0\n"), std::string::npos) << logged();
    }
}

// What each outcome of the upload tells the user: the boxes come once both configuration locks
// are free again (another thread could take them), and only a whole upload disables Apply.
TEST_F(MainKeysTest, ApplyTellsTheUploadsOutcomeOnceTheLocksAreFree) {
    struct Case {
        const char* name;
        UploadStatus status;
        bool namesLeftOut;
        std::vector<const char*> boxes;
        const char* logged;
    };
    // The last number in the log is 1 for Written, -301 for NotKept and 0 for the rest, so only
    // the boxes tell CapacityUnknown from MacrosTooLong. namesLeftOut is independent of the
    // status: its box comes first, and with Written it does not keep Apply enabled.
    const Case cases[] = {
        {"written", UploadStatus::Written, false, {}, "apply 1 1\n"},
        {"written without the names", UploadStatus::Written, true, {"EXTRA_PROFILE_SPACE_TIGHT"}, "apply 1 1\n"},
        {"not kept, names left out", UploadStatus::NotKept, true,
         {"EXTRA_PROFILE_SPACE_TIGHT", "EXTRA_CONFIG_NOT_KEPT"}, "apply 1 -301\n"},
        {"capacity unknown", UploadStatus::CapacityUnknown, false, {"EXTRA_KEYBOARD_NO_ANSWER"}, "apply 1 0\n"},
        {"macros too long", UploadStatus::MacrosTooLong, false, {"EXTRA_MACRO_TOO_LONG"}, "apply 1 0\n"},
        {"keyboard gone halfway", UploadStatus::KeyboardGone, false, {}, "apply 1 0\n"},
        {"another program's turn", UploadStatus::LockBusy, false, {}, "apply 1 0\n"},
        {"session refused", UploadStatus::CommandFailed, false, {}, "apply 1 0\n"},
    };
    ASSERT_TRUE(std::filesystem::exists(ProfileFilePath(0))) << "the cache file is saved beside the upload";
    FakeUploader uploader;
    std::vector<bool> locksFree;
    dlg->bridge()->setBoxAnswerer([&](const std::string& box, MessageBoxStyle style) {
        boxes.push_back(box);
        // Sampled while the box is being asked, because after click() returns it would be too late
        // to tell whether the upload still held a lock.
        locksFree.push_back(ConfigurationLocksFree());
        EXPECT_TRUE(style.topmost) << box;
        return IDOK;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        locksFree.clear();
        uploader.calls.clear();
        uploader.outcome = {};
        uploader.outcome.status = c.status;
        uploader.outcome.namesLeftOut = c.namesLeftOut;
        // The log grows over the cases and several expect the same line. Searching from here stops
        // "macros too long" from matching the "apply 1 0" that "capacity unknown" wrote.
        const size_t logAt = logged().size();
        reassignA(0);
        click(kApply);
        ASSERT_EQ(uploader.calls.size(), 1u);
        // The upload itself runs with the locks taken, which gives the check on the boxes its
        // meaning: they must be released in between.
        EXPECT_FALSE(uploader.calls[0].locksFree);
        std::vector<std::string> expected;
        for (const char* key : c.boxes) expected.push_back(text(key));
        EXPECT_EQ(boxes, expected);
        // One true for each expected box; an outcome without boxes compares two empty lists.
        EXPECT_EQ(locksFree, std::vector<bool>(expected.size(), true));
        EXPECT_EQ(enabled(kApply), c.status != UploadStatus::Written);
        EXPECT_NE(logged().find(c.logged, logAt), std::string::npos) << logged();
    }
}

// Here the real upload runs, and the fault cannot be noticed from the keyboard's answers, which
// all report success.
TEST_F(MainKeysTest, AConfigurationTheKeyboardDidNotKeepIsReported) {
    // The keyboard stores one byte of the upload wrong and answers as if all were well.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().CorruptWrites(1); });
    reassignA(0);
    boxes.clear();
    click(kApply);
    ASSERT_EQ(boxes.size(), 1u) << "the upload says so, once";
    EXPECT_EQ(boxes.back(), text("EXTRA_CONFIG_NOT_KEPT"));
    EXPECT_TRUE(enabled(kApply));
}

TEST_F(MainKeysTest, RestoreDefaultsAsksAndOnYesResetsAndUploads) {
    reassignA(0);
    click(kApply);
    ASSERT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
    {
        std::lock_guard lock(workingLock);
        // Written straight into the entry without telling the panel, so Apply stays disabled, as
        // the check after No expects.
        entry(0, 5).colourFlag = 1;
    }

    answers = {IDNO};
    click(kRestoreDefaults);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], text("MAIN_PROMPT_DEFAULT"));
    EXPECT_EQ(entry(0, 0x1E).kind, KindKey);
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
    EXPECT_FALSE(enabled(kApply));

    answers = {IDYES};
    click(kRestoreDefaults);
    EXPECT_EQ(entry(0, 0x1E).kind, KindDefault);
    // Yes uploads by itself: the keyboard is back at its defaults without a click on Apply.
    EXPECT_EQ(keyboard.memory().keyActions[0], CurrentDefaultKeyActions());
    EXPECT_FALSE(Button(*dlg, KeyButtonControlId(0x1E))->IsChecked());
    // The expected caption is built from an empty KeyEntry, that is, from a key with no
    // assignment.
    EXPECT_EQ(Button(*dlg, KeyButtonControlId(0x1E))->toolTip().toStdString(), KeyCaption(0x1E, KeyEntry{}, {}, CurrentLanguageIndex()));
    EXPECT_FALSE(enabled(kApply));
}

}  // namespace
}  // namespace keyvane::test
