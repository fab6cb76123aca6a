// The main window's key buttons: Switch and the colour marks, the key editor each click asks
// for, tooltips and looks that follow the assignment, and assignments the keyboard cannot hold.
#include <QTimer>

#include "device/device_state.h"
#include "main_keys_fixture.h"
#include "model/key_button_map.h"
#include "model/key_captions.h"
#include "model/profile_store.h"
#include "ui/composite_dlg.h"
#include "ui/control_ids/main.h"
#include "ui/key_buttons.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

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
        QApplication::processEvents();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(Button(*dlg, id), &leave);
        return Button(*dlg, id)->CurrentPicture();
    };
    EXPECT_EQ(look(), CPngButton::Picture::AlternateA);
    const KeyEntry before = entry(0, 5);
    click(id);
    EXPECT_EQ(entry(0, 5).colourFlag, 1u) << "entry profile * 512 + position 5";
    EXPECT_EQ(entry(0, 5).kind, before.kind);
    EXPECT_EQ(look(), CPngButton::Picture::AlternateB);
    EXPECT_TRUE(enabled(kApply));
    EXPECT_EQ(logged().find("keyeditor"), std::string::npos) << "no editor in colour selection";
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
        QTimer::singleShot(0, [] { CloseCompositeDialog(); });
        this->click(id);
    };
    click(KeyButtonControlId(0x1E));  // A
    EXPECT_NE(logged().find("keyeditor slot 30 button 1058\n"), std::string::npos) << logged();
    SetGBank(1);
    click(GButtonControlIds[2]);  // G3
    EXPECT_NE(logged().find("keyeditor slot 267 button 1002\n"), std::string::npos) << logged();
    click(kMacro);  // the macro button edits G9 of the bank, macro-only
    EXPECT_NE(logged().find("keyeditor slot 273 button 1143\n"), std::string::npos) << logged();

    // Fn does nothing, in either mode; a D button says it can only be lit.
    const std::string before = logged();
    for (int colourMode : {0, 1}) {
        Edits().colourMode = colourMode;
        dlg->keyPanel()->KeyButtonClicked(kFn);
    }
    EXPECT_EQ(logged(), before);
    boxes.clear();
    dlg->keyPanel()->KeyButtonClicked(kFirstD);
    EXPECT_EQ(boxes, std::vector<std::string>{text("LIGHT_D_KEYS_ONLY")});
    EXPECT_EQ(logged().find("keyeditor", before.size()), std::string::npos);
    EXPECT_FALSE(enabled(kApply));
}

TEST_F(MainKeysTest, TooltipsCarryTheCaptionAndTheLookFollowsTheAssignment) {
    reassignA(0);
    {
        std::lock_guard lock(workingLock);
        entry(0, GKeySlot(0, 2)).kind = KindStopMacro;
    }
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();
    // An assigned key has a look of its own: neither the hovered nor the pressed one.
    {
        CPngButton* keyA = Button(*dlg, KeyButtonControlId(0x1E));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(keyA, &leave);
        const QImage assigned = keyA->grab().toImage();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(keyA, &enter);
        const QImage hovered = keyA->grab().toImage();
        QTest::mousePress(keyA, Qt::LeftButton, {}, keyA->rect().center());
        const QImage pressed = keyA->grab().toImage();
        QTest::mouseRelease(keyA, Qt::LeftButton, {}, QPoint(-5, -5));  // let go beside it: no click
        QApplication::sendEvent(keyA, &leave);
        EXPECT_NE(assigned, hovered);
        EXPECT_NE(assigned, pressed);
    }
    const KeyEntry a = entry(0, 0x1E);
    EXPECT_EQ(Button(*dlg, KeyButtonControlId(0x1E))->toolTip().toStdString(), KeyCaption(0x1E, a, {}, CurrentLanguageIndex()));
    EXPECT_TRUE(Button(*dlg, KeyButtonControlId(0x1E))->IsChecked());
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
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();

    // Bank B's G2 is not assigned: a bank change redraws the nine G buttons.
    SetGBank(1);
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
        ASSERT_TRUE(ReplaceMacroTable({NewMacro(std::string_view("First"), 7), NewMacro(std::string_view("Second"), 9)}));
        entry(0, g1) = KeyEntry{KindPlayMacro, entry(0, g1).aux, 9, 0, 0};
        entry(0, g2) = KeyEntry{KindMultimedia, entry(0, g2).aux, 1, 0, 0};
    }
    reassignA(0);
    click(kApply);
    ASSERT_FALSE(enabled(kApply));
    EXPECT_EQ(keyboard.memory().keyActions[0], FactoryTableWithAAsB()) << "the G keys have no place there";
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
        SetActionAt(k.memory().keyActions[0], PositionOf(0x1E), ActionAt(k.memory().defaultKeyActions, PositionOf(0x2E)));
    });
    dlg->handleMessage(MSG_PROFILE, CODE_PROFILE, 0);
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
        ClearStringPool();
        FreeMacroTable();
        FreeImage();
        ASSERT_EQ(LoadImageFile(ProfileFilePath(0)), 1);
    }
    check("in the cache file");

    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { vkbd::GiveGKeysPositions(k.memory()); });
    SetDefaultKeyActions(keyboard.memory().defaultKeyActions);
    dlg->keyPanel()->keyButtons().RefreshKeyCaptions();
    EXPECT_EQ(Button(*dlg, GButtonControlIds[1])->toolTip().toStdString().find(text("KEY_PROMPT_FILE_ONLY")),
              std::string::npos);
    dlg->keyPanel()->ConfigurationChanged();
    click(kApply);
    EXPECT_EQ(keyboard.memory().keyActions[0], expectedTable(0));
    EXPECT_EQ(ActionAt(keyboard.memory().keyActions[0], 7), (KeyAction{ActionTypeConsumer, 0xCD, 0x00}))
        << "G2 at its position: Play/Pause";
}

}  // namespace
}  // namespace keyvane::test
