// The lighting panel on the main window: its controls by id, the lamp, and clicks that reach the
// keyboard's memory.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

#include "controls/bitmap_slider.h"
#include "controls/png_button.h"
#include "main_window_fixture.h"
#include "model/key_light_editor.h"
#include "model/lang_text.h"
#include "model/lighting_defaults.h"
#include "model/skin_layout.h"
#include "platform/ini_file.h"
#include "ui/lighting_panel.h"
#include "ui/control_ids/main.h"
#include "ui/key_panel.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

namespace P = main_ids;
const int kW = KeyButtonControlId(0x11);  // LED 18

class LightingPanelTest : public MainWindowTest {
protected:
    // Also false when there is no such control, so a check that something is hidden says little
    // unless the control is known to exist.
    bool visible(int id) const { return dlg->Control(id) && dlg->Control(id)->isVisible(); }
    CPngButton* button(int id) const { return qobject_cast<CPngButton*>(dlg->Control(id)); }
    QComboBox* combo(int id) const { return qobject_cast<QComboBox*>(dlg->Control(id)); }
    // The tests use these places: 0 effect, 1 brightness, 2 speed, 3 user mode, 4 direction, 15
    // report rate and 16 paint or erase.
    uint8_t parameter(size_t at) { return keyboard.memory().parameters[at]; }
    std::string editorEntry() {
        // The fallback "missing" keeps an entry that was never written apart from a stored "0".
        return IniReadString(KeyLightEditorFile(), "KEYCOLOR", "DengCheck", "missing");
    }
    // Picks an item of a drop-down list as a user does: open it and click the item.
    void choose(int id, int item) {
        QComboBox* c = combo(id);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->isVisible());
        c->showPopup();
        QAbstractItemView* view = c->view();
        const QRect r = view->visualRect(view->model()->index(item, 0));
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        ASSERT_EQ(c->currentIndex(), item);
    }
    // A click on a slider where the thumb of that position goes.
    void slide(int id, int position) {
        auto* s = qobject_cast<CBitmapSlider*>(dlg->Control(id));
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->isVisible());
        // For a slider narrower than 80 pixels the added term is negative, so x is held at 0 to
        // keep the click on the slider.
        const int x = s->PixelOfPosition(position) + s->width() / 8 - 10;
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(std::max(0, x), s->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(s->position(), position);
    }
    // The lamp is a toggle: call this only while the editor is off, or it is switched off and the
    // check fails.
    void editorOn() {
        click(P::kLamp);
        ASSERT_TRUE(dlg->lighting()->KeyLightEditorOn());
    }
    void selectEffect(int code) {
        // Effect codes are not rows of the list: code 254 is used with a list of 29 items, so the
        // row is looked up first.
        const int item = dlg->lighting()->model().items().ItemOfEffect(code);
        ASSERT_GE(item, 0);
        choose(P::kEffectList, item);
    }
};

TEST_F(LightingPanelTest, TheLampShowsThePanelAndKeepsTheEditorInWskbIni) {
    const int always[] = {P::kLamp, P::kLampCaption, P::kReportCaption, kReportRates[0], kReportRates[1],
                          kReportRates[2], kReportRates[3]};
    const int effectControls[] = {P::kEffectList, P::kBrightnessCaption, P::kBrightnessSlider, P::kSpeedCaption,
                                  P::kSpeedSlider, P::kDirectionCaption, P::kLeftDirection, P::kRightDirection,
                                  P::kUserModeCaption, P::kUserModeList, P::kToolCaption, P::kPaint, P::kErase,
                                  P::kAllKeysCaption, P::kLightAll, P::kClearAll};
    for (int id : effectControls) {
        ASSERT_NE(dlg->Control(id), nullptr) << id;
        EXPECT_FALSE(visible(id)) << id << " shown with the editor off";
    }
    for (int id : always) EXPECT_TRUE(visible(id)) << id;
    EXPECT_TRUE(button(kReportRates[0])->IsChecked()) << "the factory report rate is choice 0";
    EXPECT_EQ(combo(P::kEffectList)->count(), 29);
    EXPECT_EQ(combo(P::kEffectList)->currentText(), "Static");
    // The user modes by their names in the language in force.
    EXPECT_EQ(combo(P::kUserModeList)->itemText(0), "User mode 1");
    EXPECT_EQ(combo(P::kUserModeList)->itemText(9), "User mode 10");
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 1);
    EXPECT_EQ(combo(P::kUserModeList)->itemText(9).toStdString(), "Tryb u\u017Cytkownika 10");
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    EXPECT_EQ(qobject_cast<QLabel*>(dlg->Control(P::kReportCaption))->text(), "Report rate");

    editorOn();
    EXPECT_EQ(editorEntry(), "1");
    // Effect 5: brightness only.
    EXPECT_TRUE(visible(P::kEffectList));
    EXPECT_TRUE(visible(P::kBrightnessSlider));
    EXPECT_FALSE(visible(P::kSpeedSlider));
    EXPECT_FALSE(visible(P::kLeftDirection));
    EXPECT_FALSE(visible(P::kUserModeList));

    click(P::kLamp);
    EXPECT_EQ(editorEntry(), "0");
    EXPECT_FALSE(visible(P::kEffectList));
    EXPECT_FALSE(visible(P::kBrightnessSlider));
}

TEST_F(LightingPanelTest, EffectSliderAndReportClicksAreWrittenToTheKeyboard) {
    editorOn();
    selectEffect(1);
    EXPECT_EQ(parameter(0), 1);
    EXPECT_TRUE(visible(P::kSpeedSlider));
    EXPECT_TRUE(visible(P::kRightDirection));
    const Placement arrow = ReadPlacement(dlg->layout(), "BUTTONINFO", "CONTROL_BLFXLStaPic2");
    EXPECT_EQ(dlg->Control(P::kLeftDirection)->geometry().topLeft(), QPoint(arrow.x, arrow.y));

    slide(P::kSpeedSlider, 0);
    EXPECT_EQ(parameter(2), 4);
    slide(P::kBrightnessSlider, 1);
    EXPECT_EQ(parameter(1), 1);
    click(P::kRightDirection);
    EXPECT_EQ(parameter(4), 0);
    click(P::kLeftDirection);
    EXPECT_EQ(parameter(4), 0xFF);

    click(kReportRates[2]);
    EXPECT_EQ(parameter(15), 2);
    for (int id : kReportRates) EXPECT_EQ(button(id)->IsChecked(), id == kReportRates[2]) << id;

    // The same position again writes nothing; the sliders' hub message does what a move does.
    keyboard.clearReceived();
    dlg->handleMessage(MSG_SLIDER, P::kBrightnessSlider, 1);
    dlg->handleMessage(MSG_SLIDER, 1234, 3);
    EXPECT_EQ(keyboard.receivedCount(), 0u);
    dlg->handleMessage(MSG_SLIDER, P::kSpeedSlider, 3);
    EXPECT_EQ(parameter(2), 1);
}

// With the editor on, a key click lights the key only in the per-key effect; in another effect it
// says what to do instead of doing nothing.
TEST_F(LightingPanelTest, AKeyClickInAnEffectWithoutKeyLightsSaysWhatToDo) {
    editorOn();
    selectEffect(1);
    boxes.clear();
    dlg->keyPanel()->KeyButtonClicked(kW);
    EXPECT_EQ(boxes, std::vector<std::string>{LangText("LIGHT_KEYS_NEED_PER_KEY", CurrentLanguageIndex())});
    selectEffect(254);
    click(P::kErase);
    boxes.clear();
    const uint8_t before = keyboard.memory().colours[2];
    dlg->keyPanel()->KeyButtonClicked(kW);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(keyboard.memory().colours[2], before) << "W's light changed";
}

TEST_F(LightingPanelTest, ThePerKeyEffectPaintsTheKeyButtons) {
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) {
        auto& c = k.memory().colours;
        std::fill(c.begin(), c.begin() + 17, 0);
        c[2] = 0x04;  // "W" lit in user mode 0
    });
    dlg->lighting()->SetProfile(0);
    editorOn();
    selectEffect(254);
    EXPECT_EQ(parameter(0), 254);
    EXPECT_TRUE(visible(P::kUserModeList));
    EXPECT_TRUE(visible(P::kLightAll));
    // The tools say what they do; "all off" does not look pressed ("all on" held down).
    for (const auto& [id, key] : {std::pair{P::kPaint, "LIGHT_TIP_PAINT"}, {P::kErase, "LIGHT_TIP_ERASE"},
                                  {P::kLightAll, "LIGHT_TIP_ALL_ON"}, {P::kClearAll, "LIGHT_TIP_ALL_OFF"}})
        EXPECT_EQ(button(id)->toolTip().toStdString(), LangText(key, CurrentLanguageIndex())) << id;
    {
        const QImage allOff = button(P::kClearAll)->grab().toImage();
        QTest::mousePress(button(P::kLightAll), Qt::LeftButton, {}, button(P::kLightAll)->rect().center());
        const QImage allOnHeld = button(P::kLightAll)->grab().toImage();
        // Let go beside it: no click.
        QTest::mouseRelease(button(P::kLightAll), Qt::LeftButton, {}, QPoint(-5, -5));
        QApplication::processEvents();
        EXPECT_NE(allOff, allOnHeld);
    }
    EXPECT_TRUE(button(kW)->frameOn());
    EXPECT_FALSE(button(KeyButtonControlId(0x1E))->frameOn());

    // Erase W as the key click in the editor does.
    click(P::kErase);
    EXPECT_EQ(parameter(16), 1);
    dlg->lighting()->ToggleKeyLight(kW);
    EXPECT_FALSE(button(kW)->frameOn());
    EXPECT_EQ(keyboard.memory().colours[2], 0x00);

    click(P::kLightAll);
    EXPECT_TRUE(button(KeyButtonControlId(0x1E))->frameOn());
    EXPECT_TRUE(button(GButtonControlIds[0])->frameOn()) << "G buttons light with LED 0";
    EXPECT_EQ(keyboard.memory().colours[16], 0xFF);

    choose(P::kUserModeList, 9);  // user mode 9 keeps its own mask
    EXPECT_EQ(parameter(3), 9);
    EXPECT_FALSE(button(KeyButtonControlId(0x1E))->frameOn());

    click(P::kLamp);  // off: the keys show their normal look
    EXPECT_FALSE(button(GButtonControlIds[0])->frameOn());
    EXPECT_FALSE(button(kFn)->frameOn());
}

TEST_F(LightingPanelTest, TheStoredEditorStateShowsBeforeAnyKeyboardIsRead) {
    // Written before the window is built, because the window takes the editor state from the file.
    ASSERT_TRUE(WriteKeyLightEditor(true));
    // A window as the program starts: its screen built, nothing read from a keyboard yet.
    CKeyvaneDlg window;
    window.OnInitHidden();
    ASSERT_NE(window.lighting(), nullptr);
    // The empty effect list shows that no keyboard has been read, yet the editor is already on.
    EXPECT_EQ(qobject_cast<QComboBox*>(window.Control(P::kEffectList))->count(), 0);
    EXPECT_TRUE(window.lighting()->KeyLightEditorOn());
}

TEST_F(LightingPanelTest, TheLightingTimerReadsTheKeyboardAgain) {
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.memory().parameters[15] = 3; });
    dlg->startHubTimer(TIMER_LIGHTING_REFRESH, 0);
    QTest::qWait(50);
    EXPECT_TRUE(button(kReportRates[3])->IsChecked());
}

// A change the keyboard answers but does not keep is told once, in a topmost box, and only once
// the keyboard lock and the configuration locks are free; a change it keeps tells nothing.
TEST_F(LightingPanelTest, AChangeTheKeyboardDoesNotKeepIsToldOnceTheLocksAreFree) {
    watchLocksAtBoxes();
    keyboard.withKeyboard([](vkbd::VirtualKeyboard& k) { k.faults().CorruptWrites(1); });
    click(kReportRates[2]);
    EXPECT_EQ(boxes, std::vector<std::string>{LangText("EXTRA_LIGHTING_NOT_KEPT", CurrentLanguageIndex())});
    EXPECT_EQ(locksFreeAtBoxes, std::vector<bool>{true});
    click(kReportRates[1]);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(parameter(LightingRecordAddress(0) + 15), 1);
}

}  // namespace
}  // namespace keyvane::test
