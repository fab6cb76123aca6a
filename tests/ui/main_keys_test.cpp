// The main window's key buttons, Switch, Apply, Restore defaults, Backup and Restore.
#include <QTimer>
#include <filesystem>

#include "controls/png_button.h"
#include "device/device_state.h"
#include "device/upload.h"
#include "main_keys_fixture.h"
#include "model/key_button_map.h"
#include "model/config_history.h"
#include "model/key_captions.h"
#include "model/profile_store.h"
#include "support/fake_uploader.h"
#include "ui/busy_indicator.h"
#include "ui/composite_dlg.h"
#include "ui/key_buttons.h"
#include "ui/control_ids/main.h"
#include "ui/key_panel.h"
#include "ui/backup_menu.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// Drives the window by click, command or message and then compares what it left behind: the
// keyboard's memory, the working entries, the buttons' look, the boxes and the automation log.
// Edits mostly come from reassignA, which also enables Apply; with nothing pending Apply sends
// nothing. Whatever a step will need while it runs, such as an answer, a file chooser, a timer or
// a keyboard fault, is set up before the trigger, because a click returns only once its boxes and
// modal windows are closed. Entries are changed under workingLock, which is released before the
// window is asked to act on them.
CPngButton* Button(CKeyvaneDlg& dlg, int id) { return qobject_cast<CPngButton*>(dlg.Control(id)); }

// Bit 0 of status byte 1 is the bank and the other bits are kept: 0x06 with bank 1 becomes 0x07.
// The bank must be 0 or 1, as a larger value would spill into the neighbouring bits. Only the
// state changes here; the G buttons are redrawn when MSG_BANK is handled.
void SetGBank(int bank) {
    std::lock_guard lock(Device().statusMutex);
    Device().keyboardStatus[1] = static_cast<uint8_t>((Device().keyboardStatus[1] & ~1) | bank);
}

TEST_F(MainKeysTest, ColourSelectionClicksToggleTheFlagOfTheButtonsPosition) {
    click(kSwitch);
    EXPECT_EQ(Button(*dlg, kSwitch)->text().toStdString(), text("MAIN_SWITCH_COLOR_TEXT"));
    EXPECT_EQ(Button(*dlg, kSwitch)->toolTip().toStdString(), text("MAIN_SWITCH_TIP")) << "what the marks are";
    const int id = KeyButtonMap[5].controlId;
    // The pointer rests on the clicked button; the picture that counts is the one without it.
    auto look = [&] {
        // Pending events go first and the Leave last, so that no hover left over from the click
        // can decide which picture is current.
        QApplication::processEvents();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Button(*dlg, id), &leave);
        return Button(*dlg, id)->CurrentPicture();
    };
    EXPECT_EQ(look(), CPngButton::Picture::AlternateA);
    // A copy, not a reference, so it still holds the old kind after the click has changed the
    // entry.
    const KeyEntry before = entry(0, 5);
    click(id);
    EXPECT_EQ(entry(0, 5).colourFlag, 1u) << "entry profile * 512 + position 5";
    EXPECT_EQ(entry(0, 5).kind, before.kind);
    EXPECT_EQ(look(), CPngButton::Picture::AlternateB);
    EXPECT_TRUE(enabled(kApply));
    EXPECT_EQ(logged().find("keyeditor"), std::string::npos) << "no editor in colour selection";
    // The second click has to undo the first, which shows that the flag toggles and is not merely
    // set.
    click(id);
    EXPECT_EQ(entry(0, 5).colourFlag, 0u);
    EXPECT_EQ(look(), CPngButton::Picture::AlternateA);

    click(kSwitch);
    EXPECT_EQ(Button(*dlg, kSwitch)->text().toStdString(), text("MAIN_SWITCH_FUNCTION_TEXT"));
    EXPECT_EQ(look(), CPngButton::Picture::Normal) << "the colour pair is gone";
}

TEST_F(MainKeysTest, KeyClicksAskForTheEditorOfTheirSlot) {
    // Each click opens the key editor modally; it is cancelled as soon as it runs.
    auto click = [this](int id) {
        // The timer is queued before the click because the click does not return while the editor
        // is open; the editor's own event loop is what fires it. The fixture's click is called
        // through this, as the lambda hides its name.
        QTimer::singleShot(0, [] { CloseCompositeDialog(); });
        this->click(id);
    };
    click(KeyButtonControlId(0x1E));  // A
    EXPECT_NE(logged().find("keyeditor slot 30 button 1058\n"), std::string::npos) << logged();
    // No MSG_BANK follows, so the slots below depend on the status bit alone. In bank 1 G3 is slot
    // 267, and G9, six keys further, is 273.
    SetGBank(1);
    click(GButtonControlIds[2]);  // G3
    EXPECT_NE(logged().find("keyeditor slot 267 button 1002\n"), std::string::npos) << logged();
    click(kMacro);  // the macro button edits G9 of the bank, macro-only
    EXPECT_NE(logged().find("keyeditor slot 273 button 1143\n"), std::string::npos) << logged();

    // Fn does nothing, in either mode; a D button says it can only be lit.
    const std::string before = logged();
    for (int colourMode : {0, 1}) {
        // The mode is set directly, without a click on Switch. It is still 1 when the loop ends,
        // so the D button below is clicked in colour selection.
        Edits().colourMode = colourMode;
        dlg->keyPanel()->KeyButtonClicked(kFn);
    }
    EXPECT_EQ(logged(), before);
    boxes.clear();
    dlg->keyPanel()->KeyButtonClicked(kFirstD);
    EXPECT_EQ(boxes, std::vector<std::string>{text("LIGHT_D_KEYS_ONLY")});
    // The three editors opened above are already in the log, so the search starts behind them.
    EXPECT_EQ(logged().find("keyeditor", before.size()), std::string::npos);
    EXPECT_FALSE(enabled(kApply));
}

TEST_F(MainKeysTest, TooltipsCarryTheCaptionAndTheLookFollowsTheAssignment) {
    reassignA(0);
    {
        std::lock_guard lock(workingLock);
        // reassignA has already told the window about its own change, but this one is written
        // straight into the entry, so the buttons show it only after the explicit refresh below.
        entry(0, GKeySlot(0, 2)).kind = KindStopMacro;
    }
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();
    // An assigned key has a look of its own: neither the hovered nor the pressed one.
    {
        CPngButton* keyA = Button(*dlg, KeyButtonControlId(0x1E));
        // The idle look is grabbed first, after a Leave, then the hovered and the pressed one,
        // each state building on the one before.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(keyA, &leave);
        const QImage assigned = keyA->grab().toImage();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(keyA, &enter);
        const QImage hovered = keyA->grab().toImage();
        QTest::mousePress(keyA, Qt::LeftButton, {}, keyA->rect().center());
        const QImage pressed = keyA->grab().toImage();
        // A release inside the button would count as a click and open the modal editor, and no
        // timer is queued here to close it.
        QTest::mouseRelease(keyA, Qt::LeftButton, {}, QPoint(-5, -5));  // let go beside it: no click
        QApplication::sendEvent(keyA, &leave);
        EXPECT_NE(assigned, hovered);
        EXPECT_NE(assigned, pressed);
    }
    const KeyEntry a = entry(0, 0x1E);
    EXPECT_EQ(Button(*dlg, KeyButtonControlId(0x1E))->toolTip().toStdString(), KeyCaption(0x1E, a, {}, CurrentLanguageIndex()));
    EXPECT_TRUE(Button(*dlg, KeyButtonControlId(0x1E))->IsChecked());
    // The neighbouring key was not assigned, so its button shows that the check mark is set per
    // key and not for the whole keyboard.
    EXPECT_FALSE(Button(*dlg, KeyButtonControlId(0x1F))->IsChecked());
    // The built-in table has no position for the G keys: the assignment stays in the file.
    EXPECT_EQ(Button(*dlg, GButtonControlIds[1])->toolTip().toStdString(),
              "G2" + text("KEY_PROMPT_SET") + text("KEY_PROMPT_FILE_ONLY"));
    EXPECT_TRUE(Button(*dlg, GButtonControlIds[1])->IsChecked());

    // One key shown unassigned; a G slot of the other bank is no button now.
    dlg->keyPanel()->keyButtons().CaptionResetKey(GKeySlot(1, 2));
    EXPECT_TRUE(Button(*dlg, GButtonControlIds[1])->IsChecked());
    dlg->keyPanel()->keyButtons().CaptionResetKey(GKeySlot(0, 2));
    EXPECT_FALSE(Button(*dlg, GButtonControlIds[1])->IsChecked());
    EXPECT_EQ(Button(*dlg, GButtonControlIds[1])->toolTip().toStdString(), "G2");
    dlg->keyPanel()->keyButtons().CaptionResetKey(0x1E);
    EXPECT_FALSE(Button(*dlg, KeyButtonControlId(0x1E))->IsChecked());
    // Draws the buttons from the entries again, so G2 is checked once more. Without this it would
    // still be unchecked from the reset above, and the bank change below would prove nothing.
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();

    // Bank B's G2 is not assigned: a bank change redraws the nine G buttons.
    SetGBank(1);
    // The status bit has to be set before this message, which itself carries 0 although the bank
    // is now 1.
    dlg->handleMessage(MSG_BANK, CODE_BANK, 0);
    EXPECT_FALSE(Button(*dlg, GButtonControlIds[1])->IsChecked());
    EXPECT_EQ(Button(*dlg, GButtonControlIds[1])->toolTip().toStdString(), "G2");
}

// G1 plays a macro, G2 Play/Pause, key A types B; Apply. The keyboard then changes A by itself
// and the window reloads from it: A is what the keyboard holds, the G keys, for which its
// default table has no position, keep the cache's entries (the macro followed to its place).
// With a keyboard whose table gives the G keys positions, they reach its table and their
// tooltips say nothing of the file.
TEST_F(MainKeysTest, AssignmentsTheKeyboardCannotHoldAreKeptAcrossAReload) {
    const int g1 = GKeySlot(0, 1), g2 = GKeySlot(0, 2);
    {
        std::lock_guard lock(workingLock);
        // The macros get ids 7 and 9, and G1 refers to id 9, the second one. After the reload the
        // entry must hold MacroIdAt(1) instead, the id that belongs to index 1.
        ASSERT_TRUE(ReplaceMacroTable({NewMacro(std::string_view("First"), 7), NewMacro(std::string_view("Second"), 9)}));
        // The old aux is read while the new entry is being built, before the assignment replaces
        // it, so the G key keeps its identifier; check compares it with GIdentifier(0).
        entry(0, g1) = KeyEntry{KindPlayMacro, entry(0, g1).aux, 9, 0, 0};
        entry(0, g2) = KeyEntry{KindMultimedia, entry(0, g2).aux, 1, 0, 0};
    }
    reassignA(0);
    click(kApply);
    ASSERT_FALSE(enabled(kApply));
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB()) << "the G keys have no place there";
    // Changes the keyboard's memory behind the window's back: A now sends the default action of
    // slot 0x2E, neither its factory action nor the B just applied. A value of 0x2E after the
    // reload can therefore only come from the keyboard.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
        SetActionAt(k.memory().keyActions[0], PositionOf(0x1E), ActionAt(k.memory().defaultKeyActions, PositionOf(0x2E)));
    });
    dlg->handleMessage(MSG_PROFILE, CODE_PROFILE, 0);
    // Run twice with the same expectations, first on the reloaded working configuration and then
    // on what the cache file gives back. It takes workingLock itself, so it is called outside the
    // blocks that hold it.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        std::lock_guard lock(workingLock);
        EXPECT_EQ(entry(0, 0x1E).value, 0x2Eu) << "the keyboard wins where it holds the key";
        EXPECT_EQ(entry(0, g1).kind, KindPlayMacro);
        EXPECT_EQ(entry(0, g1).value, MacroIdAt(1)) << "the second macro, as the keyboard numbers it";
        EXPECT_EQ(entry(0, g1).aux, GIdentifier(0));
        EXPECT_EQ(entry(0, g2).kind, KindMultimedia);
        EXPECT_EQ(entry(0, g2).value, 1u);
    };
    check("reloaded");
    EXPECT_NE(Button(*dlg, GButtonControlIds[1])->toolTip().toStdString().find(text("KEY_PROMPT_FILE_ONLY")),
              std::string::npos);
    {
        std::lock_guard lock(workingLock);
        // The strings, the macros and the image are all dropped before loading, so whatever check
        // finds next was read from the file.
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        ASSERT_EQ(LoadImageFile(ProfileFilePath(0)), 1);
    }
    check("in the cache file");

    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { vkbd::GiveGKeysPositions(k.memory()); });
    // The window judges by the program's own copy of the default table, so the keyboard's new one
    // is handed over before the captions are refreshed.
    SetDefaultKeyActions(keyboard.memory().defaultKeyActions);
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();
    EXPECT_EQ(Button(*dlg, GButtonControlIds[1])->toolTip().toStdString().find(text("KEY_PROMPT_FILE_ONLY")),
              std::string::npos);
    // No entry has changed since the last Apply, so Apply is disabled; this call enables it again
    // and makes the click send the table.
    dlg->keyPanel()->ConfigurationChanged();
    click(kApply);
    EXPECT_EQ(keyboard.memory().keyActions[0], expectedTable(0));
    // expectedTable uses the program's own encoder and would agree with a mistake in it. This line
    // checks the bytes themselves: G2's multimedia value 1 must arrive at position 7 as the
    // consumer action 0xCD, 0x00.
    EXPECT_EQ(ActionAt(keyboard.memory().keyActions[0], 7), (KeyAction{ActionTypeConsumer, 0xCD, 0x00}))
        << "G2 at its position: Play/Pause";
}

TEST_F(MainKeysTest, ApplyWritesTheActiveProfilesTableAndTheCacheFile) {
    reassignA(0);
    ASSERT_TRUE(enabled(kApply));
    click(kApply);
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
    // Profile 1 still has the factory table, so Apply did not send the other profile along.
    EXPECT_EQ(keyboard.memory().keyActions[1], CurrentDefaultKeyActions()) << "only the active profile";
    EXPECT_FALSE(enabled(kApply));
    EXPECT_FALSE(Edits().unsavedChanges);

    // The cache file holds the edit: throwing the working copy away brings it back.
    {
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
    struct Case {
        const char* way;
        std::function<void()> exit;
        int answer;  // 0: no question expected
        bool ends, applied;
    };
    // The only case that writes to the keyboard is last, as each round begins by asserting that
    // the keyboard still holds its factory table.
    const Case cases[] = {
        {"Close, Cancel", [this] { click(kClose); }, IDCANCEL, false, false},
        {"tray Exit, No", [this] { dlg->onCommand(CKeyvaneDlg::CMD_EXIT); }, IDNO, true, false},
        {"/Kill", [this] { dlg->handleMessage(MSG_KILL, CODE_KILL, 0); }, 0, true, false},
        {"Close, Yes", [this] { click(kClose); }, IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_EQ(keyboard.memory().keyActions[0], CurrentDefaultKeyActions());
        bool ended = false;
        dlg->onEnded = [&ended](int) { ended = true; };
        boxes.clear();
        reassignA(0);
        // The answer is queued before the exit runs, because the box is answered while it is being
        // shown. For the case with 0 nothing is queued and the list of boxes must stay empty.
        if (c.answer) answers.push_back(c.answer);
        c.exit();
        EXPECT_EQ(boxes, c.answer ? std::vector<std::string>{text("MAIN_EXIT_PROMPT")} : std::vector<std::string>{});
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(keyboard.memory().keyActions[0], c.applied ? FactoryTableWithAAsB() : CurrentDefaultKeyActions());
        if (!c.ends) {
            EXPECT_TRUE(enabled(kApply)) << "the edit is still there";
            // After Cancel the same window goes on into the next case, with its edit still
            // pending.
            continue;
        }
        // The program would end here: the next case meets a window as a new start does.
        TearDown();
        SetUp();
    }
}

TEST_F(MainKeysTest, OkAppliesThenHidesTheWindow) {
    reassignA(0);
    click(1);
    // There is no waiting here: the upload has to be finished by the time the click on OK returns.
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB());
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainKeysTest, ApplyWithNothingPendingOnlyShowsTheIndicator) {
    BusyIndicator* busy = dlg->busyIndicator();
    // Called directly, because Apply is disabled without an edit and a click on it would do
    // nothing.
    dlg->keyPanel()->ApplyNow();
    // Counts the showings instead of asking whether it is visible, since a short showing could
    // fall between two polls, which are 10 ms apart.
    EXPECT_TRUE(waitFor([&] { return busy->timesShown() == 1; }));
    EXPECT_TRUE(waitFor([&] { return !busy->isVisible(); }));
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    EXPECT_EQ(logged().find("apply"), std::string::npos);
}

TEST_F(MainKeysTest, TheIndicatorAnimatesWhileShown) {
    BusyIndicator* busy = dlg->busyIndicator();
    busy->begin();
    ASSERT_TRUE(waitFor([&] { return busy->isVisible(); }));
    // The frame is read only once the indicator is visible; from then on any different number
    // means that the timer has stepped.
    const int first = busy->frame();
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
        // The round before left the keyboard unplugged, so it is plugged in again before the next
        // fault is armed.
        keyboard.plug();
        reassignA(0);
        c.arm();
        click(kApply);
        EXPECT_TRUE(enabled(kApply));
        // The button and the flag must both survive the failure: the edit is not on the keyboard
        // yet, and exiting or switching profiles still has to ask about it.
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
    // The boxes are listed in the order they must appear: names left out comes before not kept. In
    // the log the second number is 1 for a written upload, -301 for one not kept and 0 for the
    // other failures.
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
    // From here on Apply reaches this object instead of the virtual keyboard; it records each call
    // and returns the outcome set in the loop.
    FakeUploader uploader;
    std::vector<bool> locksFree;
    // Takes the place of the fixture's scripted answers. The locks are probed while the box is up,
    // that is, while the code that raised it is still waiting for the answer.
    dlg->bridge()->setBoxAnswerer([&](const std::string& box, MessageBoxStyle style) {
        boxes.push_back(box);
        locksFree.push_back(ConfigurationLocksFree());
        EXPECT_TRUE(style.topmost) << box;
        return IDOK;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        locksFree.clear();
        uploader.calls.clear();
        // Cleared as a whole first, so that nothing set for the previous case carries over into
        // this one.
        uploader.outcome = {};
        uploader.outcome.status = c.status;
        uploader.outcome.namesLeftOut = c.namesLeftOut;
        // Several cases expect the same text, such as "apply 1 0", so the search must start where
        // this round's log begins.
        const size_t logAt = logged().size();
        reassignA(0);
        click(kApply);
        ASSERT_EQ(uploader.calls.size(), 1u);
        // The counterpart to the boxes: the upload itself runs with the locks held, and they are
        // released only afterwards.
        EXPECT_FALSE(uploader.calls[0].locksFree);
        std::vector<std::string> expected;
        for (const char* key : c.boxes) expected.push_back(text(key));
        EXPECT_EQ(boxes, expected);
        // Comparing whole vectors also checks the number of probes. Two expected boxes need {true,
        // true}, and a case without boxes needs an empty list.
        EXPECT_EQ(locksFree, std::vector<bool>(expected.size(), true));
        EXPECT_EQ(enabled(kApply), c.status != UploadStatus::Written);
        EXPECT_NE(logged().find(c.logged, logAt), std::string::npos) << logged();
    }
}

TEST_F(MainKeysTest, AnEarlierConfigurationGoesBackToTheKeyboardAfterAsking) {
    const KeyActionTable factory = keyboard.memory().keyActions[0];
    reassignA(0);
    click(kApply);
    ASSERT_NE(keyboard.memory().keyActions[0], factory);
    // History keeps what was there before the Apply, not what the Apply wrote, so its first entry
    // leads back to the factory table.
    const std::vector<HistoryEntry> history = ListHistory();
    ASSERT_FALSE(history.empty()) << "the configuration before Apply was kept";

    answers = {IDNO};
    dlg->backupMenu()->RestoreEarlierConfiguration(history.front().file, history.front().label);
    EXPECT_NE(keyboard.memory().keyActions[0], factory) << "No changes nothing";
    answers = {IDYES};
    dlg->backupMenu()->RestoreEarlierConfiguration(history.front().file, history.front().label);
    EXPECT_EQ(keyboard.memory().keyActions[0], factory);
    EXPECT_NE(boxes.back().find(history.front().label), std::string::npos) << "the question names the date";
}

TEST_F(MainKeysTest, AConfigurationTheKeyboardDidNotKeepIsReported) {
    // The keyboard stores one byte of the upload wrong and answers as if all were well.
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().CorruptWrites(1); });
    reassignA(0);
    boxes.clear();
    click(kApply);
    // Asserted rather than expected, because back() on an empty vector is undefined.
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
        // Written without telling the window, so Apply stays disabled, as the No branch checks
        // below.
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
    // Nobody clicked Apply after the Yes, so restoring the defaults does its own upload.
    EXPECT_EQ(keyboard.memory().keyActions[0], CurrentDefaultKeyActions());
    EXPECT_FALSE(Button(*dlg, KeyButtonControlId(0x1E))->IsChecked());
    EXPECT_EQ(Button(*dlg, KeyButtonControlId(0x1E))->toolTip().toStdString(), KeyCaption(0x1E, KeyEntry{}, {}, CurrentLanguageIndex()));
    EXPECT_FALSE(enabled(kApply));
}

TEST_F(MainKeysTest, BackupThenRestoreRoundTripsThroughAFile) {
    const std::filesystem::path file = home / "backup.fwc";
    SetBackupFileChooser([&](BackupDialog) { return QString::fromStdString(file.string()); });
    // Profile 1 is not the active one. Apply would not send it, so finding it on the keyboard at
    // the end shows that Restore goes beyond the active profile.
    reassignA(1);
    {
        std::lock_guard lock(workingLock);
        ReplaceMacroTable({NewMacro(std::string_view("Combo"), 3)});
    }
    dlg->onCommand(CKeyvaneDlg::CMD_BACKUP);
    ASSERT_EQ(ValidateProfileFile(file), 1);
    // Each says it went through.
    std::string saved = text("MAIN_BACKUP_DONE");
    // The message text holds a %s where the file's path goes; the two characters are replaced to
    // get the box exactly as shown.
    saved.replace(saved.find("%s"), 2, file.string());
    EXPECT_EQ(boxes, std::vector<std::string>{saved});
    boxes.clear();

    {
        std::lock_guard lock(workingLock);
        // Both the key and the macro are wiped from the working configuration, so their return can
        // only come from the file.
        entry(1, 0x1E) = KeyEntry{};
        FreeMacroTable();
    }
    dlg->onCommand(CKeyvaneDlg::CMD_RESTORE_BACKUP);
    EXPECT_EQ(boxes, std::vector<std::string>{text("MAIN_RESTORE_DONE")});
    EXPECT_EQ(entry(1, 0x1E).kind, KindKey);
    EXPECT_EQ(Working().macros.macroCount(), 1);
    EXPECT_EQ(keyboard.memory().keyActions[1], FactoryTableWithAAsB()) << "Restore writes every profile";
    EXPECT_FALSE(enabled(kApply));
}

TEST_F(MainKeysTest, ABackupThatDoesNotReachTheKeyboardStaysPending) {
    const std::filesystem::path file = home / "backup.fwc";
    SetBackupFileChooser([&](BackupDialog) { return QString::fromStdString(file.string()); });
    reassignA(0);
    dlg->onCommand(CKeyvaneDlg::CMD_BACKUP);
    // The edit above had enabled Apply. It is switched off here so that finding it enabled at the
    // end is the work of the failed restore.
    dlg->keyPanel()->setApplyEnabled(false);
    keyboard.unplug();
    boxes.clear();
    dlg->onCommand(CKeyvaneDlg::CMD_RESTORE_BACKUP);
    EXPECT_TRUE(boxes.empty()) << "the file is a valid backup, and it did not reach the keyboard";
    EXPECT_EQ(entry(0, 0x1E).kind, KindKey);
    EXPECT_TRUE(enabled(kApply)) << "Apply can still send it";
}

TEST_F(MainKeysTest, RestoringAnInvalidFileSaysSoAndChangesNothing) {
    const std::filesystem::path file = home / "broken.fwc";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Restore reads it.
    std::ofstream(file, std::ios::binary) << std::string(40000, 'x');
    SetBackupFileChooser([&](BackupDialog kind) {
        return kind == BackupDialog::Open ? QString::fromStdString(file.string()) : QString();
    });
    reassignA(0);
    dlg->onCommand(CKeyvaneDlg::CMD_RESTORE_BACKUP);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), text("MAIN_PROMPT_INPORT"));
    // The pending edit is still in place, so the file was rejected before anything from it
    // replaced the working configuration.
    EXPECT_EQ(entry(0, 0x1E).kind, KindKey);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    EXPECT_TRUE(enabled(kApply));
}

TEST_F(MainKeysTest, TheButtonMenuOffersRestoreAndBackup) {
    const std::filesystem::path file = home / "menu.fwc";
    SetBackupFileChooser([&](BackupDialog kind) {
        // Only the Save dialog gets a file name, so the file can appear only if the Backup item
        // was the one chosen.
        return kind == BackupDialog::Save ? QString::fromStdString(file.string()) : QString();
    });
    QStringList items;
    // Queued before the click, because the menu holds the click until it closes. If no menu is up
    // after 50 ms, the list stays empty and the comparison below fails.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            items << a->text();
            // The item is recognised by the command id it carries, not by its text, which depends
            // on the language. Return is pressed only after the loop, once all items have been
            // noted.
            if (a->data().toInt() == CKeyvaneDlg::CMD_BACKUP) menu->setActiveAction(a);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    click(kButtonMenu);
    EXPECT_EQ(items, QStringList({QString::fromStdString(text("MENU_1")), QString::fromStdString(text("MENU_2")),
                                  QString::fromStdString(text("MENU_HISTORY"))}));
    EXPECT_EQ(ValidateProfileFile(file), 1) << "the Backup item wrote the file";
}

}  // namespace
}  // namespace keyvane::test
