#pragma once
// The composite key dialog opened from the real main window, non-modally and offscreen, with
// clicks on its controls and key events as the X server gives them.
#include <QKeyEvent>
#include <memory>
#include <mutex>

#include "device/device_state.h"
#include "main_window_fixture.h"
#include "model/composite_entry.h"
#include "model/working_config.h"
#include "ui/composite_dlg.h"
#include "ui/key_panel.h"

namespace keyvane::test {

class CompositeDialogFixture : public MainWindowTest {
  protected:
    void TearDown() override {
        composite.reset();
        MainWindowTest::TearDown();
    }

    int profile() const { return EditedProfile(Device().activeProfile); }
    KeyEntry& entry(int slot) { return Working().image->entries[EntryIndex(profile(), slot)]; }

    // Opens the dialog for slot beside the owner's control (MacroOnlyControlId: macros only).
    void open(int slot, int controlId) {
        composite = std::make_unique<Keyvane_DlgComposite>(dlg.get());
        dlg->keyPanel()->WatchKeyDialog(*composite);  // as the key panel wires the dialogs it opens
        composite->SetTarget(slot, controlId);
        composite->show();
        QApplication::processEvents();
    }
    void clickIn(int id) {
        QWidget* w = composite->Control(id);
        ASSERT_NE(w, nullptr) << "no control " << id;
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << "control " << id << " cannot be clicked";
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // A key event as the X server gives it (keycode = evdev + 8, keysym, time stamp), sent where
    // the keyboard goes. Whether the program took it.
    static bool key(QEvent::Type type, quint32 evdev, quint32 keysym, bool repeat = false, ulong time = 0) {
        QKeyEvent event(type, 0, Qt::NoModifier, evdev + 8, keysym, 0, QString(), repeat);
        event.setTimestamp(time);
        QWidget* target = QWidget::keyboardGrabber() ? QWidget::keyboardGrabber() : QApplication::focusWidget();
        if (!target) return false;
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    std::unique_ptr<Keyvane_DlgComposite> composite;
};

}  // namespace keyvane::test
