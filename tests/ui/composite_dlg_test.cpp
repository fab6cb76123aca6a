// The composite key dialog opened from the real main window, offscreen: keys captured from Qt key
// events with real X11 keycodes, pages chosen by clicks, and what Apply, Clear and Cancel leave in
// the working configuration.
#include <linux/input-event-codes.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <mutex>

#include "device/device_state.h"
#include "composite_dlg_fixture.h"
#include "model/composite_entry.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "model/key_names.h"
#include "model/lang_text.h"
#include "model/macro_records.h"
#include "model/working_config.h"
#include "ui/composite_dlg.h"
#include "controls/png_button.h"
#include "ui/composite_key_page.h"
#include "ui/control_ids/composite.h"

namespace keyvane::test {

using namespace composite_ids;
namespace {

// Tests of the dialog's two sides: what it shows and grabs while open, and what the edited slot's
// entry holds afterwards. A test that needs a particular entry writes it under workingLock, lets
// the lock go, opens the dialog with a slot and a control id, and sends keys or clicks. It then
// takes the lock again to read the entry. The lock is never held while the dialog is being worked,
// and a new test should keep to that. Slot and control id are passed separately, so they must
// belong to the same key.
class CompositeDialogTest : public CompositeDialogFixture {
  protected:
    // Searches the button map from the front and returns the first button with this code, or 0
    // when none has it.
    static int ControlOfCode(KeyCode code) {
        for (const KeyButton& k : KeyButtonMap)
            if (k.code == code) return k.controlId;
        return 0;
    }
    // The cast is unchecked, so the dialog must be open and kKeyEdit must stay a line edit.
    QString keyEditText() const { return static_cast<QLineEdit*>(composite->Control(kKeyEdit))->text(); }
};

// B is the key being edited and A the one pressed as its new action. As they differ, a written A
// cannot be mistaken for the key's own code.
constexpr KeyCode kKeyB = 0x030, kKeyA = 0x01E;

TEST_F(CompositeDialogTest, CapturedKeyIsWrittenKeepingTheColourFlagAndGrabEndsWithTheDialog) {
    const int slot = SlotFromCode(kKeyB);
    {
        std::lock_guard lock(workingLock);
        // The dialog offers no choice for these two fields. Values other than zero show whether
        // Apply replaces only the action or overwrites the whole entry.
        entry(slot).colourFlag = 1;
        entry(slot).reserved = 0xA5A5;
    }
    open(slot, ControlOfCode(kKeyB));
    EXPECT_EQ(Edits().compositeOpenCount.load(), 1);
    EXPECT_EQ(QWidget::keyboardGrabber(), composite.get());
    // Nothing has been chosen yet, so there is nothing to apply.
    EXPECT_FALSE(composite->Control(kApply)->isEnabled());

    // The first press is taken and enables Apply; once applied, the key's repeats and its
    // release are swallowed without taking anything again.
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a'));
    EXPECT_EQ(composite->keyPage()->capturedCode(), kKeyA);
    EXPECT_FALSE(keyEditText().isEmpty());
    EXPECT_TRUE(composite->Control(kApply)->isEnabled());
    clickIn(kApply);
    // Apply going grey is what the next lines rely on: if a repeat or the release were captured
    // again, the button would come back to life.
    EXPECT_FALSE(composite->Control(kApply)->isEnabled());
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a', true));
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a'));  // a repeat the X server did not mark
    EXPECT_TRUE(key(QEvent::KeyRelease, KEY_A, 'a'));
    EXPECT_FALSE(composite->Control(kApply)->isEnabled());

    // Everything was already applied, so OK only has to accept, lower the open count and give the
    // keyboard back.
    clickIn(kOk);
    EXPECT_EQ(composite->result(), QDialog::Accepted);
    EXPECT_EQ(Edits().compositeOpenCount.load(), 0);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindKey);
    EXPECT_EQ(entry(slot).value, kKeyA);
    EXPECT_EQ(entry(slot).aux, 0);
    EXPECT_EQ(entry(slot).colourFlag, 1u);
    EXPECT_EQ(entry(slot).reserved, 0xA5A5u);
}

// The press is swallowed but captures nothing, so the code stays 0; only the release brings 0x137.
// Capturing on the press alone would never be enough for this key.
TEST_F(CompositeDialogTest, PrintScreenIsTakenOnItsRelease) {
    open(SlotFromCode(kKeyB), ControlOfCode(kKeyB));
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_SYSRQ, 0xFF61));
    EXPECT_EQ(composite->keyPage()->capturedCode(), 0u);
    EXPECT_TRUE(key(QEvent::KeyRelease, KEY_SYSRQ, 0xFF61));
    EXPECT_EQ(composite->keyPage()->capturedCode(), 0x137u);
}

TEST_F(CompositeDialogTest, LaunchEntryKeepsItsProgramUnlessAnotherPageIsChosen) {
    const int slot = SlotFromCode(kKeyB);
    // The program's path is not a field of the entry: it is looked up by this index, made from
    // profile and slot, so kind and string have to be checked separately.
    const uint16_t index = EntryIndex(profile(), slot);
    {
        std::lock_guard lock(workingLock);
        WriteEntryAction(entry(slot), KindLaunchProgram, 0, 0);
        ASSERT_TRUE(SetEntryString(index, std::string_view("/usr/bin/true")));
    }
    open(slot, ControlOfCode(kKeyB));
    // No page was clicked, so OK must leave both the kind and the path as they were.
    clickIn(kOk);
    {
        std::lock_guard lock(workingLock);
        EXPECT_EQ(entry(slot).kind, KindLaunchProgram);
        EXPECT_EQ(EntryString(index), "/usr/bin/true");
    }
    open(slot, ControlOfCode(kKeyB));
    // Clicking the page button is enough to change the kind, even with no function picked from its
    // list. The old path must then go, or it would stay behind an entry that no longer launches
    // anything.
    clickIn(kFunctionPageButton);
    clickIn(kOk);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindFunction);
    EXPECT_EQ(EntryString(index), "");
}

// The result of key() tells whether the dialog took the event: false lets a media key travel on,
// true means it was swallowed, even when nothing was captured.
TEST_F(CompositeDialogTest, MediaKeysPassAndMouseModeTakesOnlyTheWindowsKeys) {
    const int slot = SlotFromCode(kKeyB);
    open(slot, ControlOfCode(kKeyB));
    EXPECT_FALSE(key(QEvent::KeyPress, KEY_MUTE, 0x1008FF12)) << "a media key goes on to the desktop";
    EXPECT_EQ(composite->keyPage()->capturedCode(), 0u);

    clickIn(kMouseChoice);  // MOU
    EXPECT_TRUE(key(QEvent::KeyPress, KEY_A, 'a')) << "swallowed";
    EXPECT_EQ(composite->keyPage()->capturedCode(), 0u);
    // The Windows key is still captured in mouse mode, although A was not a moment ago.
    key(QEvent::KeyPress, KEY_LEFTMETA, 0xFFEB);
    EXPECT_EQ(composite->keyPage()->capturedCode(), 0x15Bu);

    // The list choice comes after the captured Windows key and replaces it: 0x172 is written, not
    // 0x15B. A mouse function has no kind of its own; it is stored as KindKey with its own code.
    static_cast<QComboBox*>(composite->Control(kMouseList))->setCurrentIndex(1);
    clickIn(kApply);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindKey);
    EXPECT_EQ(entry(slot).value, 0x172u);
}

// The keys the desktop may keep for itself are in a list beside the key's edit: choosing one
// gives the key the very action that pressing it gives. Offscreen no desktop takes them, and the
// note that it may stays hidden.
TEST_F(CompositeDialogTest, TheWindowsAndMenuKeysChosenFromTheListGiveWhatPressingThemGives) {
    const int slot = SlotFromCode(kKeyB);
    // The rows must stand in the order of DesktopKeptKeyCodes, because the loop uses one index for
    // the pressed key, the expected code and the row of the list.
    struct Pressed {
        quint32 evdev, keysym;
    } pressed[] = {{KEY_LEFTMETA, 0xFFEB}, {KEY_RIGHTMETA, 0xFFEC}, {KEY_COMPOSE, 0xFF67}};
    // Stops the test before the loop could index past the shorter of the two tables.
    ASSERT_EQ(std::size(pressed), DesktopKeptKeyCodes.size());
    // Clicks control 1, then copies kind, aux and value under the lock, so the result can be
    // compared after the lock is free and the dialog has been opened again.
    auto written = [&] {
        clickIn(1);
        std::lock_guard lock(workingLock);
        return EntryAction{entry(slot).kind, entry(slot).aux, entry(slot).value};
    };
    for (size_t i = 0; i < std::size(pressed); ++i) {
        open(slot, ControlOfCode(kKeyB));
        key(QEvent::KeyPress, pressed[i].evdev, pressed[i].keysym);
        key(QEvent::KeyRelease, pressed[i].evdev, pressed[i].keysym);
        const EntryAction byKey = written();
        EXPECT_EQ(byKey, (EntryAction{KindKey, 0, DesktopKeptKeyCodes[i]}));

        open(slot, ControlOfCode(kKeyB));
        // The first half already stored this very key, so the dialog opens showing it. Without
        // clearing it, the later checks would pass even if the list did nothing.
        composite->keyPage()->clearKey();
        auto* list = qobject_cast<QComboBox*>(composite->Control(composite_ids::kKeptKeysList));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->itemText(static_cast<int>(i)).toStdString(), KeyName(DesktopKeptKeyCodes[i]));
        // The list works like a menu: it never keeps a choice, so the same item can be picked
        // twice in a row.
        EXPECT_EQ(list->currentIndex(), -1) << "the list shows its prompt";
        list->showPopup();
        QAbstractItemView* view = list->view();
        // A real click on the row is needed because QComboBox does not emit activated when its
        // index is set from code.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(list->model()->index(static_cast<int>(i), 0)).center());
        QApplication::processEvents();
        EXPECT_EQ(keyEditText().toStdString(), KeyName(DesktopKeptKeyCodes[i]));
        EXPECT_EQ(list->currentIndex(), -1) << "the list shows its prompt again";
        EXPECT_FALSE(composite->Control(composite_ids::kDesktopNote)->isVisible());
        EXPECT_FALSE(composite->keyPage()->desktopMayTakeWindowsKeys());
        EXPECT_EQ(written(), byKey);
    }
    // A mouse function is chosen from the other list: the keys' list waits.
    open(slot, ControlOfCode(kKeyB));
    clickIn(1186);
    EXPECT_FALSE(composite->Control(composite_ids::kKeptKeysList)->isEnabled());
    composite->OnCancel();
}

// The stored code alone decides the mode: 0x172 opens with the key edit disabled and the mouse
// list on item 1. OK without a change must write the same code back, so reading and writing have
// to mirror each other.
TEST_F(CompositeDialogTest, MouseEntryOpensInMouseModeAndOkWritesItAgain) {
    const int slot = SlotFromCode(kKeyB);
    {
        std::lock_guard lock(workingLock);
        WriteEntryAction(entry(slot), KindKey, 0, 0x172);
    }
    open(slot, ControlOfCode(kKeyB));
    EXPECT_FALSE(composite->Control(kKeyEdit)->isEnabled());
    EXPECT_TRUE(composite->Control(kMouseList)->isEnabled());
    EXPECT_EQ(static_cast<QComboBox*>(composite->Control(kMouseList))->currentIndex(), 1);
    clickIn(kOk);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindKey);
    EXPECT_EQ(entry(slot).value, 0x172u);
}

TEST_F(CompositeDialogTest, GKeyOnTheMultimediaPageCarriesItsGIdentifier) {
    // Slots within a bank count from zero, as the button ids do, so offset 2 and
    // GButtonControlIds[2] are the same key.
    const int slot = kGSlotBankB + 2;  // G3 of bank B
    open(slot, GButtonControlIds[2]);
    clickIn(kMediaPageButton);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << "no capture off the single-key page";
    EXPECT_TRUE(composite->Control(kMediaList)->isVisible());
    EXPECT_FALSE(composite->Control(kKeyEdit)->isVisible());
    static_cast<QComboBox*>(composite->Control(kMediaList))->setCurrentIndex(7);
    clickIn(kOk);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindMultimedia);
    // For a G key aux carries the identifier, while value is simply the chosen list index, 7.
    EXPECT_EQ(entry(slot).aux, 0x1303);
    EXPECT_EQ(entry(slot).value, 7u);
}

// The dialog says so when it opens for a key the keyboard's default table has no position for:
// the G keys with the built-in table, no key of a keyboard whose table gives them positions.
TEST_F(CompositeDialogTest, AKeyTheKeyboardCannotStoreIsNamedWithANote) {
    // Returns the note's text, or an empty string when the label is absent or hidden. The text is
    // copied before composite.reset() destroys the label it came from.
    auto note = [this](int slot, int control) {
        open(slot, control);
        auto* label = qobject_cast<QLabel*>(composite->Control(kStoreNote));
        const std::string text = label && label->isVisible() ? label->text().toStdString() : std::string();
        composite->OnCancel();
        composite.reset();
        return text;
    };
    const std::string fileOnly = LangText("COMPOSITE_FILE_ONLY", CurrentLanguageIndex());
    // Puts the name in place of the two characters "%s", so a pattern "x %s y" would give "x G1 y"
    // in whichever language is in force.
    const std::string g1 = fileOnly.substr(0, fileOnly.find("%s")) + "G1" + fileOnly.substr(fileOnly.find("%s") + 2);
    EXPECT_EQ(note(kGSlotBankA, GButtonControlIds[0]), g1);
    // A key of bank B is named with its bank, as the plain name would be the same for both banks.
    EXPECT_NE(note(kGSlotBankB + 3, GButtonControlIds[3]).find("G4 (B)"), std::string::npos);
    EXPECT_EQ(note(SlotFromCode(kKeyA), ControlOfCode(kKeyA)), "");
    // The heading names the key the dialog edits.
    open(SlotFromCode(kKeyA), ControlOfCode(kKeyA));
    EXPECT_EQ(qobject_cast<QLabel*>(composite->Control(kHeading))->text().toStdString(),
              "A: " + LangText("KEY_SETTING_TISHI", CurrentLanguageIndex()));
    composite->OnCancel();
    composite.reset();

    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { vkbd::GiveGKeysPositions(k.memory()); });
    // Changing the virtual keyboard's memory is not enough here: the test also hands the new table
    // to the program. The notes above must therefore be checked before this point, while the
    // built-in table is in force.
    SetDefaultKeyActions(keyboard.memory().defaultKeyActions);
    EXPECT_EQ(note(kGSlotBankA, GButtonControlIds[0]), "");
    EXPECT_EQ(note(kGSlotBankB + 8, GButtonControlIds[8]), "");
}

// A disabled button of the dialog (the on-screen keyboard where none is installed) looks disabled.
TEST_F(CompositeDialogTest, ADisabledButtonLooksDisabled) {
    open(SlotFromCode(kKeyA), ControlOfCode(kKeyA));
    QWidget* osk = composite->Control(kOsk);
    ASSERT_NE(osk, nullptr);
    // The state is set by hand, so the result does not depend on whether this machine has an
    // on-screen keyboard.
    osk->setEnabled(false);
    QApplication::processEvents();
    const QImage disabled = osk->grab().toImage();
    osk->setEnabled(true);
    QApplication::processEvents();
    EXPECT_NE(osk->grab().toImage(), disabled);
}

TEST_F(CompositeDialogTest, ClearGivesTheFactoryActionAndCancelChangesNothing) {
    const int slot = SlotFromCode(kKeyB);
    {
        std::lock_guard lock(workingLock);
        WriteEntryAction(entry(slot), KindFunction, 0, 4);
        // Clear resets the action only; the flag must still be 1 at the end.
        entry(slot).colourFlag = 1;
    }
    open(slot, ControlOfCode(kKeyB));
    EXPECT_TRUE(composite->Control(kFunctionList)->isVisible());
    clickIn(kClear);
    // Pages are identified by entry kinds, and after Clear the current one is KindDefault.
    EXPECT_EQ(composite->page(), KindDefault);
    // Neither the clearing nor this key press may reach the entry, since Cancel follows.
    key(QEvent::KeyPress, KEY_A, 'a');
    clickIn(kCancel);  // Cancel
    EXPECT_EQ(Edits().compositeOpenCount.load(), 0);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    {
        std::lock_guard lock(workingLock);
        EXPECT_EQ(entry(slot).kind, KindFunction);
        EXPECT_EQ(entry(slot).value, 4u);
    }

    open(slot, ControlOfCode(kKeyB));
    clickIn(kClear);
    clickIn(kOk);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindDefault);
    EXPECT_EQ(entry(slot).value, 0u);
    EXPECT_EQ(entry(slot).colourFlag, 1u);
}

TEST_F(CompositeDialogTest, MacroPagePlaysTheChosenMacroWithTheTypedLoopCount) {
    const int slot = SlotFromCode(kKeyB);
    {
        std::lock_guard lock(workingLock);
        // The ids 3 and 7 differ from the list rows 0 and 1, so taking a row for an id would show
        // at once: value 7 must select "second" in row 1.
        Working().macros.records = {NewMacro(std::string_view("first"), 3), NewMacro(std::string_view("second"), 7)};
        Working().macros.records[1].cycles = 2;
        WriteEntryAction(entry(slot), KindPlayMacro, 2, 7);
    }
    open(slot, ControlOfCode(kKeyB));
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    auto* list = static_cast<QComboBox*>(composite->Control(kMacroList));
    auto* loops = static_cast<QLineEdit*>(composite->Control(kLoops));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentText(), QStringLiteral("second"));
    EXPECT_EQ(loops->text(), QStringLiteral("2"));
    // Selecting the old text makes the typing replace the "2" instead of extending it. The digits
    // grow to 3, 30 and 300, and the last is limited to 255.
    loops->setFocus();
    loops->selectAll();
    QTest::keyClicks(loops, QStringLiteral("300"));
    EXPECT_EQ(loops->text(), QStringLiteral("255"));
    QTest::keyClicks(loops, QStringLiteral("x"));
    EXPECT_EQ(loops->text(), QStringLiteral("255")) << "not a number: the count stays";
    clickIn(kOk);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindPlayMacro);
    EXPECT_EQ(entry(slot).value, 7u);
    EXPECT_EQ(entry(slot).aux, 255);
    // The loop count is kept twice, in the entry's aux and in the macro's own cycles, and OK has
    // to update both.
    EXPECT_EQ(Working().macros.records[1].cycles, 255);
    EXPECT_EQ(Working().macros.records[0].cycles, 1) << "the other macro is untouched";
}

TEST_F(CompositeDialogTest, MacroPageWithoutMacrosGivesTheFactoryAction) {
    const int slot = SlotFromCode(kKeyB);
    {
        std::lock_guard lock(workingLock);
        Working().macros.records.clear();
        // Starts from a key action, so a final KindDefault can only come from OK. With no macro in
        // the list there is no id an entry could play.
        WriteEntryAction(entry(slot), KindKey, 0, kKeyA);
    }
    open(slot, ControlOfCode(kKeyB));
    clickIn(kMacroPageButton);
    clickIn(kOk);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(entry(slot).kind, KindDefault);
}

TEST_F(CompositeDialogTest, MacroOnlyModeOpensCentredOnTheMacroPage) {
    // This control id stands in place of a key's button and switches the dialog to macro-only
    // mode.
    open(kGSlotBankA + 8, MacroOnlyControlId);
    EXPECT_EQ(composite->page(), KindPlayMacro);
    EXPECT_TRUE(composite->Control(kMacroList)->isVisible());
    for (int id : {kKeyPageButton, kMediaPageButton, kFunctionPageButton, kClear}) {
        EXPECT_FALSE(composite->Control(id)->isEnabled()) << id;
        EXPECT_TRUE(composite->button(id)->text().isEmpty()) << id;
    }
    EXPECT_TRUE(composite->Control(kMacroPageButton)->isEnabled());
    const QRect screen = composite->screen()->geometry();
    EXPECT_EQ(composite->geometry().center(), screen.center());
}

TEST_F(CompositeDialogTest, EnterAndEscapeDoNotCloseAndExitClosesAsCancel) {
    const int slot = SlotFromCode(kKeyB);
    bool stayedOpen = false;
    // OpenCompositeDialog does not return until the dialog closes, so the steps are queued
    // beforehand and run in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        Keyvane_DlgComposite* open = OpenCompositeDialogInstance();
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(Edits().compositeOpenCount.load(), 1);
        // Off the capture page the keys reach the dialog itself.
        QWidget* media = open->Control(kMediaPageButton);
        QTest::mouseClick(media, Qt::LeftButton, {}, media->rect().center());
        QTest::keyClick(open, Qt::Key_Escape);
        QTest::keyClick(open, Qt::Key_Return);
        // Read before the next call, which closes the dialog.
        stayedOpen = open->isVisible();
        CloseCompositeDialog();
    });
    const int result = OpenCompositeDialog(dlg.get(), slot, ControlOfCode(kKeyB));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Edits().compositeOpenCount.load(), 0);
    EXPECT_EQ(OpenCompositeDialogInstance(), nullptr);
    std::lock_guard lock(workingLock);
    // A page had been chosen, but closing this way counts as Cancel and writes nothing.
    EXPECT_EQ(entry(slot).kind, KindDefault);
}

}  // namespace
}  // namespace keyvane::test
