// The macro page of the composite key dialog, opened from the real main window offscreen: macros
// added, renamed and deleted by clicks and typing, actions edited in their cells and moved,
// recordings made from Qt key events with real X11 keycodes and time stamps, and what Apply leaves
// in the working configuration.
#include <linux/input-event-codes.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cstring>
#include <mutex>

#include "controls/report_ctrl.h"
#include "device/macro_memory.h"
#include "device/device_state.h"
#include "composite_dlg_fixture.h"
#include "model/composite_entry.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/macro_budget.h"
#include "model/macro_records.h"
#include "model/profile_settings.h"
#include "model/working_config.h"
#include "ui/composite_dlg.h"
#include "ui/composite_macro_page.h"
#include "ui/macro_action_list.h"
#include "ui/control_ids/composite.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace composite_ids;
namespace {

// Exercises macro editing from the stored records to the bytes in the keyboard. setMacros fills
// the working configuration, which must happen before open() shows it in macro-only mode for
// kMacroSlot. Clicks, typed text and time-stamped key events then change the page's own editor,
// and the working configuration changes only on Apply or OK. Tests therefore read the page for the
// state before applying and the records, under workingLock, for the state after it. One test goes
// further, through the main window's Apply, and compares the keyboard's macro memory.
constexpr KeyCode kA = 0x01E, kB = 0x030, kC = 0x02E, kPrintScreen = 0x137, kLeftWindows = 0x15B;
constexpr int kMacroSlot = kGSlotBankA + 8;

// Makes a record look as it does after an Apply, with isNew cleared, so a test can tell stored
// macros from those added on the page. The caller keeps the list within the size of m.actions.
MacroRecord Applied(uint16_t id, std::string_view name, std::initializer_list<MacroAction> actions = {}) {
    MacroRecord m = NewMacro(name, id);
    m.isNew = 0;
    for (const MacroAction& a : actions) m.actions[m.actionCount++] = a;
    return m;
}

class MacroPageTest : public CompositeDialogFixture {
  protected:
    // Replaces the whole set of macros and frees the lock on return, so the dialog can be opened
    // right after it.
    void setMacros(std::vector<MacroRecord> macros) {
        std::lock_guard lock(workingLock);
        Working().macros.records = std::move(macros);
    }
    // The dialog in macro-only mode.
    void open() { CompositeDialogFixture::open(kMacroSlot, MacroOnlyControlId); }
    QComboBox* macroList() const { return static_cast<QComboBox*>(composite->Control(kMacroList)); }
    CReportCtrl* rows() const { return static_cast<CReportCtrl*>(composite->Control(kActionList)); }
    MacroActionList* actionList() const {
        return composite->findChild<CompositeMacroPage*>()->actions();
    }
    // Moves the current row and the selection together, so they cannot disagree about which row
    // the buttons act on.
    void selectRow(int row) {
        rows()->selectionModel()->setCurrentIndex(rows()->Rows()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Lists the key codes of the shown macro from the editor, not from the visible cells, and so
    // includes changes not yet applied. Without a macro the result is empty.
    std::vector<KeyCode> shownKeys() const {
        std::vector<KeyCode> keys;
        const MacroRecord* m = composite->findChild<CompositeMacroPage*>()->editor().At(macroList()->currentIndex());
        for (size_t i = 0; m && i < MacroActionCount(*m); ++i) keys.push_back(m->actions[i].key);
        return keys;
    }
    // Types text into a cell's edit box and ends the edit as Enter does.
    void typeIntoCell(int row, int column, const QString& text) {
        // 1 means an edit box opened; cells chosen from a list return 0 and cannot be used here. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(rows()->StartEdit(row, column), 1);
        rows()->EditBox()->setText(text);
        // True keeps the typed text; false would drop it.
        rows()->EndEdit(true);
    }
};

TEST_F(MacroPageTest, AddTakesTheFirstFreeIdUpToTheLimitAndTypingRenames) {
    // Ids 1, 2 and 5 are taken, so the new macro gets 3 and is named after it. It still goes to
    // the end of the list, row 3, behind id 5.
    setMacros({Applied(1, "Macro 1"), Applied(2, "Macro 2"), Applied(5, "Keep")});
    open();
    clickIn(kAddMacro);
    EXPECT_EQ(macroList()->count(), 4);
    EXPECT_EQ(macroList()->currentText(), QStringLiteral("Macro 3"));
    const CompositeMacroPage* page = composite->findChild<CompositeMacroPage*>();
    EXPECT_EQ(page->selectedId(), 3);
    EXPECT_TRUE(composite->Control(kApply)->isEnabled());

    QLineEdit* name = macroList()->lineEdit();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Fire"));
    // The name changes with the typing, in the list and in the record alike, with no Enter needed.
    EXPECT_EQ(macroList()->itemText(3), QStringLiteral("Fire"));
    EXPECT_EQ(MacroName(*page->editor().At(3)), "Fire");
    // If renaming rewrote the text and sent the cursor to the end after each key, "Big " typed
    // here would give "BFireig ".
    QTest::keyClick(name, Qt::Key_Home);
    QTest::keyClicks(name, QStringLiteral("Big "));  // typed in front: the cursor stays there
    EXPECT_EQ(macroList()->itemText(3), QStringLiteral("Big Fire"));
    name->setText(QString(300, QLatin1Char('n')));  // pasted past the field's limit
    // QLineEdit::setText does not emit textEdited, the signal for a user's edit, so it is sent by
    // hand. Of the 300 characters 249 are kept.
    Q_EMIT name->textEdited(QString(300, QLatin1Char('n')));
    EXPECT_EQ(MacroName(*page->editor().At(3)).size(), 249u);

    while (macroList()->count() < 100) clickIn(kAddMacro);
    EXPECT_TRUE(boxes.empty());
    // The list is full at 100, so this click must add nothing and bring exactly one message.
    clickIn(kAddMacro);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No more macros can be added. The most macros allowed is 100.");
    EXPECT_EQ(macroList()->count(), 100);
}

TEST_F(MacroPageTest, DeletingAUsedMacroAsksAndApplyGivesItsKeysTheFactoryActionBack) {
    setMacros({Applied(1, "one"), Applied(2, "two")});
    {
        std::lock_guard lock(workingLock);
        WriteEntryAction(entry(SlotFromCode(kB)), KindPlayMacro, 1, 2);
        // The same macro is also used in another of the three profiles, so the deletion has to
        // search beyond the one being edited.
        Working().image->entries[EntryIndex((profile() + 1) % 3, SlotFromCode(kC))].kind = KindPlayMacro;
        Working().image->entries[EntryIndex((profile() + 1) % 3, SlotFromCode(kC))].value = 2;
        // This key plays macro 1 and must come through the deletion unchanged.
        WriteEntryAction(entry(SlotFromCode(kA)), KindPlayMacro, 1, 1);
    }
    open();
    macroList()->setCurrentIndex(1);
    // Answers the question with No; the list must then keep both macros.
    answers = {IDNO};
    clickIn(kDeleteMacro);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "This macro is assigned to one or more keys. Delete it anyway? Those keys will return to their "
                        "factory action.");
    EXPECT_EQ(macroList()->count(), 2);
    answers = {IDYES};
    clickIn(kDeleteMacro);
    EXPECT_EQ(macroList()->count(), 1);
    EXPECT_EQ(macroList()->currentText(), QStringLiteral("one"));
    // A new macro takes the freed id; the keys of the old macro 2 must not play it.
    clickIn(kAddMacro);
    EXPECT_EQ(composite->findChild<CompositeMacroPage*>()->selectedId(), 2);
    // Back to macro 1, so the dialog's own key gets that one and no key is given the new macro 2.
    macroList()->setCurrentIndex(0);
    clickIn(kApply);

    std::lock_guard lock(workingLock);
    // The stored value 2 names an existing macro again, so checking at Apply only whether the id
    // exists would leave this key playing the wrong one.
    EXPECT_EQ(entry(SlotFromCode(kB)).kind, KindDefault);
    EXPECT_EQ(Working().image->entries[EntryIndex((profile() + 1) % 3, SlotFromCode(kC))].kind, KindDefault);
    EXPECT_EQ(entry(SlotFromCode(kA)).kind, KindPlayMacro);
    EXPECT_EQ(entry(kMacroSlot).kind, KindPlayMacro);
    EXPECT_EQ(entry(kMacroSlot).value, 1u);
    ASSERT_EQ(Working().macros.macroCount(), 2);
    EXPECT_EQ(Working().macros.records[1].id, 2);
    EXPECT_EQ(Working().macros.records[1].isNew, 0);
}

// The first Apply turns the new macro into a stored one. The second, made possible by the changed
// loop count, must still recognise its id, or the key would fall back to the factory action.
TEST_F(MacroPageTest, ANewMacroGivenToTheKeySurvivesASecondApply) {
    setMacros({});
    open();
    clickIn(kAddMacro);
    clickIn(kApply);
    auto* loops = static_cast<QLineEdit*>(composite->Control(kLoops));
    loops->setFocus();
    loops->selectAll();
    QTest::keyClicks(loops, QStringLiteral("3"));
    clickIn(kApply);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(kMacroSlot).kind, KindPlayMacro);
    EXPECT_EQ(entry(kMacroSlot).value, 1u);
}

TEST_F(MacroPageTest, CellEditsTakeNumbersAndChoicesAndLeaveBadTextAlone) {
    // An action is its delay, its key and 0 for down or 1 for up. In the rows the key is column 0,
    // the direction column 1 and the delay column 2.
    setMacros({Applied(1, "m", {{100, kA, 0}, {0, kA, 1}})});
    open();
    ASSERT_EQ(rows()->GetItemCount(), 2);
    EXPECT_EQ(rows()->GetItemText(0, 2), QStringLiteral("100"));
    EXPECT_EQ(rows()->GetItemText(1, 1), QStringLiteral("  \u2191"));

    // Too large a delay is limited to 40000 with a message, while 1234 quietly becomes 1230, a
    // multiple of ten. Text that is not a number leaves the cell as it was, without a message.
    typeIntoCell(0, 2, QStringLiteral("50005"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "A delay can be at most 40000 ms. The delay has been set to the maximum.");
    EXPECT_EQ(rows()->GetItemText(0, 2), QStringLiteral("40000"));
    typeIntoCell(0, 2, QStringLiteral("1234"));
    EXPECT_EQ(rows()->GetItemText(0, 2), QStringLiteral("1230"));
    typeIntoCell(0, 2, QStringLiteral("12x"));
    EXPECT_EQ(rows()->GetItemText(0, 2), QStringLiteral("1230"));
    EXPECT_EQ(boxes.size(), 1u);

    ASSERT_EQ(rows()->StartEdit(1, 0), 1 - 1);  // the key is chosen from a list, not typed
    QComboBox* choice = actionList()->cellChoice();
    ASSERT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->count(), 111);
    const int b = static_cast<int>(ChoiceFromCode(kB));
    EXPECT_EQ(choice->currentIndex(), static_cast<int>(ChoiceFromCode(kA)));
    // Setting the index from code would not emit activated, so the signal is sent directly.
    Q_EMIT choice->activated(b);
    EXPECT_FALSE(choice->isVisible());
    // The same drop-down serves both columns and is refilled each time: 111 keys before, two
    // directions now.
    rows()->StartEdit(1, 1);
    EXPECT_EQ(choice->count(), 2);
    Q_EMIT choice->activated(0);
    EXPECT_EQ(rows()->GetItemText(1, 1), QStringLiteral("\u2193"));
    // A list left open closes when the rows change under it.
    rows()->StartEdit(0, 0);
    ASSERT_TRUE(choice->isVisible());
    clickIn(kActionToTop);
    EXPECT_FALSE(choice->isVisible());

    clickIn(kApply);
    std::lock_guard lock(workingLock);
    const MacroRecord& m = Working().macros.records[0];
    ASSERT_EQ(m.actionCount, 2);
    // Row 0 has its new delay and row 1 its new key and direction; moving row 0 to the top changed
    // nothing.
    const MacroAction expected[] = {{1230, kA, 0}, {0, kB, 0}};
    // Compares raw bytes, so a field or padding added to MacroAction would count as well.
    EXPECT_EQ(std::memcmp(m.actions, expected, sizeof expected), 0);
}

TEST_F(MacroPageTest, RowsMoveDeleteAndClearAfterAsking) {
    setMacros({Applied(1, "m", {{10, kA, 0}, {20, kB, 0}, {30, kC, 0}})});
    open();
    selectRow(2);
    clickIn(kActionToTop);  // to the top
    EXPECT_EQ(shownKeys(), (std::vector<KeyCode>{kC, kA, kB}));
    // The selection follows the moved action, so each button below acts on C again without a new
    // selectRow.
    EXPECT_EQ(actionList()->selectedRow(), 0);
    // The delay travels with its key: C brought its 30 along.
    EXPECT_EQ(rows()->GetItemText(0, 2), QStringLiteral("30"));
    clickIn(kActionDown);  // down one
    EXPECT_EQ(shownKeys(), (std::vector<KeyCode>{kA, kC, kB}));
    clickIn(kActionToBottom);  // to the bottom
    EXPECT_EQ(shownKeys(), (std::vector<KeyCode>{kA, kB, kC}));
    clickIn(kActionUp);  // up one
    EXPECT_EQ(shownKeys(), (std::vector<KeyCode>{kA, kC, kB}));
    // C is in row 1 by now and still selected, so it is the one removed.
    clickIn(kDeleteAction);
    EXPECT_EQ(shownKeys(), (std::vector<KeyCode>{kA, kB}));
    EXPECT_EQ(rows()->GetItemCount(), 2);

    answers = {IDNO};
    clickIn(kClearActions);
    EXPECT_EQ(rows()->GetItemCount(), 2);
    answers = {IDYES};
    clickIn(kClearActions);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, "Delete all actions of this macro?")));
    EXPECT_EQ(rows()->GetItemCount(), 0);
    EXPECT_TRUE(shownKeys().empty());
}

TEST_F(MacroPageTest, RecordingTakesTheEventsOwnTimesAndTheGrabEndsWithIt) {
    setMacros({Applied(1, "m")});
    open();
    clickIn(kRecordDelays);  // record the delays
    EXPECT_EQ(ReadRecordDelays("RecordDelays"), 1);
    clickIn(kRecord);
    EXPECT_EQ(QWidget::keyboardGrabber(), composite.get());
    // The macro must not change under a running recording, so choosing and adding are locked until
    // Stop.
    EXPECT_FALSE(macroList()->isEnabled());
    EXPECT_FALSE(composite->Control(kAddMacro)->isEnabled());
    EXPECT_EQ(static_cast<QAbstractButton*>(composite->Control(kRecord))->text(), QStringLiteral("Stop"));

    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a', false, 5000));
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a', true, 5030));  // auto-repeat: swallowed
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a', false, 5060));  // an unmarked repeat as well
    EXPECT_TRUE(key(QEvent::KeyRelease, KEY_A, 'a', false, 5120));
    EXPECT_FALSE(key(QEvent::KeyPress, KEY_MUTE, 0x1008FF12, false, 5150));  // media keys go on
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_SYSRQ, 0xFF61, false, 5200));  // Print Screen's press is not reported ...
    EXPECT_TRUE(key(QEvent::KeyRelease, KEY_SYSRQ, 0xFF61, false, 5300));  // ... its release brings both
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_LEFTMETA, 0xFFEB, false, 5400));
    EXPECT_TRUE(key(QEvent::KeyRelease, KEY_LEFTMETA, 0xFFEB, false, 5410));
    clickIn(kRecord);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_TRUE(macroList()->isEnabled());

    ASSERT_EQ(rows()->GetItemCount(), 6);
    clickIn(kApply);
    std::lock_guard lock(workingLock);
    const MacroRecord& m = Working().macros.records[0];
    // A delay is the time until the next action. A is held from 5000 to 5120, giving 120, and 180
    // passes until Print Screen's release at 5300. That release supplies both actions, with a
    // fixed 2 between them. Then come 100 up to 5400, 10 up to 5410, and 0 for the last, as
    // nothing follows it.
    const MacroAction expected[] = {{120, kA, 0},           {180, kA, 1},           {2, kPrintScreen, 0},
                                    {100, kPrintScreen, 1}, {10, kLeftWindows, 0}, {0, kLeftWindows, 1}};
    ASSERT_EQ(m.actionCount, 6);
    EXPECT_EQ(std::memcmp(m.actions, expected, sizeof expected), 0);
}

TEST_F(MacroPageTest, ARecordedMacroReachesTheKeyboardsMacroMemory) {
    setMacros({});
    open();
    clickIn(kAddMacro);
    clickIn(kRecordDelays);
    clickIn(kRecord);
    key(QEvent::KeyPress, KEY_B, 'b', false, 700);
    key(QEvent::KeyRelease, KEY_B, 'b', false, 790);
    clickIn(kOk);
    // The dialog's OK reaches only the working configuration; the main window's Apply sends it to
    // the keyboard.
    ASSERT_TRUE(enabled(main_ids::kApply));
    click(main_ids::kApply);  // the main window's Apply
    std::vector<uint8_t> expected;
    {
        std::lock_guard lock(workingLock);
        ASSERT_EQ(Working().macros.macroCount(), 1);
        EXPECT_EQ(entry(kMacroSlot).kind, KindPlayMacro);
        expected = EncodeMacroMemory(Working().macros.records, true);
    }
    // Header, one record of two actions (B pressed, 90 ms, B released) and the name "Macro 1".
    ASSERT_EQ(expected.size(), 16u + 2 + 4 + 8 + 14);
    EXPECT_EQ(expected[0], 0xAA);
    EXPECT_EQ(expected[1], 0x55);
    EXPECT_EQ(expected[4], 1);
    // The header takes 16 bytes, with 2 more before the record at 18. The record starts with 4
    // bytes, so its actions begin at 22, four bytes each, and the name follows with two bytes a
    // character: 44 in total.
    EXPECT_EQ(expected[18], 2) << "action count";
    EXPECT_EQ(expected[20], 1) << "cycles";
    EXPECT_EQ(expected[21], 7) << "name length";
    // The low byte comes first. The low 12 bits hold the delay in tens, 90 / 10 = 9, and the top
    // bit marks a press.
    const uint16_t firstWord = static_cast<uint16_t>(expected[22] | expected[23] << 8);
    EXPECT_EQ(firstWord & 0x0FFF, 9) << "90 ms in tens";
    EXPECT_NE(firstWord & 0x8000, 0) << "a press";
    const std::vector<uint8_t> memory = keyboard.memory().macroMemory;
    // The memory may be longer than the macros, so only its beginning is compared; this check
    // keeps std::equal from reading past its end.
    ASSERT_GE(memory.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory.begin()));
}

TEST_F(MacroPageTest, RecordingWithoutDelaysInsertsAfterTheSelectedRow) {
    setMacros({Applied(1, "m", {{10, kC, 0}, {20, kC, 1}, {30, kB, 0}})});
    open();
    EXPECT_FALSE(static_cast<QAbstractButton*>(composite->Control(kRecordDelays))->isChecked());
    // New actions go in after row 0, so they become rows 1 and 2 and the selection ends on 2.
    selectRow(0);
    clickIn(kRecord);
    key(QEvent::KeyPress, KEY_A, 'a', false, 100);
    key(QEvent::KeyRelease, KEY_A, 'a', false, 220);
    EXPECT_EQ(actionList()->selectedRow(), 2);
    // Editing a delay stops the recording.
    ASSERT_EQ(rows()->StartEdit(0, 2), 1);
    // The grab has to end here, or the edit box would get no typing.
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    rows()->EndEdit(false);
    EXPECT_EQ(shownKeys(), (std::vector<KeyCode>{kC, kA, kA, kC, kB}));
    // The stamps are 120 apart, but with delays off a fixed 50 is used. The first row's old 10
    // moves behind the recorded actions: C 10 becomes C 50, A 50, A 10, so the pause before the
    // next old row is kept.
    EXPECT_EQ(rows()->GetItemText(0, 2), QStringLiteral("50"));
    EXPECT_EQ(rows()->GetItemText(1, 2), QStringLiteral("50"));
    EXPECT_EQ(rows()->GetItemText(2, 2), QStringLiteral("10"));
}

TEST_F(MacroPageTest, BudgetLineFollowsTheMacrosAgainstTheCapacity) {
    MacroRecord big = Applied(1, "abcd");
    // 16 + 2 + 4 bytes and ten actions of 4 make 62; the four letters of the name add 8.
    big.actionCount = 10;  // 62 bytes without the name, 70 with it
    setMacros({big});
    struct Case {
        uint32_t capacity;
        BudgetState state;
        const char* colour;
    };
    // The capacities sit around those sizes: 4096 holds everything, 66 holds the 62 without the
    // name but not the 70 with it, and 61 is one byte short. 0 means the capacity is not known.
    const Case cases[] = {{0, BudgetState::Unknown, "#E4E4E4"},
                          {4096, BudgetState::Fits, "#E4E4E4"},
                          {66, BudgetState::NamesDropped, "#FFB000"},
                          {61, BudgetState::TooBig, "#FF4040"}};
    for (const Case& c : cases) {
        Device().macroCapacity = c.capacity;
        open();
        auto* line = static_cast<QLabel*>(composite->Control(kMacroBudget));
        ASSERT_TRUE(line->isVisible());
        EXPECT_EQ(line->property("budgetState").toInt(), static_cast<int>(c.state)) << c.capacity;
        EXPECT_TRUE(line->styleSheet().contains(QLatin1String(c.colour), Qt::CaseInsensitive)) << c.capacity;
        if (c.state == BudgetState::TooBig) {
            EXPECT_EQ(line->text(), QStringLiteral("Macro memory: 62 / 61 bytes. The macros do not fit into the "
                                                   "keyboard's memory."));
        }
        composite.reset();
    }
    // It follows the edits: one more action makes the macros too big for 70 bytes.
    Device().macroCapacity = 70;
    open();
    auto* line = static_cast<QLabel*>(composite->Control(kMacroBudget));
    EXPECT_EQ(line->property("budgetState").toInt(), static_cast<int>(BudgetState::Fits));
    clickIn(kRecord);
    key(QEvent::KeyPress, KEY_A, 'a', false, 100);
    clickIn(kRecord);
    // One more action makes 66 bytes without the name and 74 with it, so in 70 only the name has
    // to go.
    EXPECT_EQ(line->property("budgetState").toInt(), static_cast<int>(BudgetState::NamesDropped));
}

TEST_F(MacroPageTest, KeyboardUnpluggedWhileRecordingClosesTheDialogAndReleasesTheGrab) {
    setMacros({Applied(1, "m")});
    open();
    clickIn(kRecord);
    // The key is still held when the keyboard goes, so the recorder is left in the middle of a
    // press.
    key(QEvent::KeyPress, KEY_A, 'a', false, 100);
    ASSERT_EQ(QWidget::keyboardGrabber(), composite.get());
    // The main window closes its secondary dialogs, as Cancel does, when the keyboard goes.
    keyboard.unplug();
    // Waits up to a second, in steps of 20 ms, and stops as soon as the dialog is hidden.
    for (int i = 0; i < 50 && composite->isVisible(); ++i) QTest::qWait(20);
    EXPECT_FALSE(composite->isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(Edits().compositeOpenCount.load(), 0);
    EXPECT_FALSE(key(QEvent::KeyRelease, KEY_A, 'a', false, 150)) << "the recorder let go of the keys";
    std::lock_guard lock(workingLock);
    EXPECT_EQ(Working().macros.records[0].actionCount, 0) << "nothing applied";
}

}  // namespace
}  // namespace keyvane::test
