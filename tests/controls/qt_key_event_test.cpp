/*
 * Checks that KeyMessageFromQt turns the native fields of a Qt key event into the right scan code,
 * time, repeat and release flags.
 */
#include "controls/qt_key_event.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QKeyEvent>

namespace keyvane {
namespace {

QKeyEvent X11KeyEvent(QEvent::Type type, int qtKey, quint32 evdev, quint32 keysym, bool autoRepeat = false) {
    // An X11 keycode is the evdev code plus 8, so KEY_A, 30, goes in as 38.
    return QKeyEvent(type, qtKey, Qt::NoModifier, evdev + 8, keysym, 0, QString(), autoRepeat);
}

TEST(QtKeyEvents, NativeFieldsReachTheKeyEventLayer) {
    QKeyEvent press = X11KeyEvent(QEvent::KeyPress, Qt::Key_Enter, KEY_KPENTER, 0xFF8D);
    press.setTimestamp(4000123);
    const KeyMessage enter = KeyMessageFromQt(press);
    // Scan code 0x1C plus the extended bit 0x100, which tells the keypad Enter from the main one.
    EXPECT_EQ(enter.code, 0x11C);
    EXPECT_TRUE(enter.reported);
    EXPECT_FALSE(enter.release);
    EXPECT_EQ(enter.timeMs, 4000123u);

    const KeyMessage repeat = KeyMessageFromQt(X11KeyEvent(QEvent::KeyPress, Qt::Key_A, KEY_A, 'a', true));
    EXPECT_EQ(repeat.code, 0x01E);
    EXPECT_TRUE(repeat.autoRepeat);

    const KeyMessage printPress = KeyMessageFromQt(X11KeyEvent(QEvent::KeyPress, Qt::Key_Print, KEY_SYSRQ, 0xFF61));
    const KeyMessage printRelease =
        KeyMessageFromQt(X11KeyEvent(QEvent::KeyRelease, Qt::Key_Print, KEY_SYSRQ, 0xFF61));
    // Print Screen counts as reported on its release but not on its press.
    EXPECT_FALSE(printPress.reported);
    EXPECT_TRUE(printRelease.reported);
    EXPECT_TRUE(printRelease.release);
    EXPECT_EQ(printRelease.code, 0x137);
}

}  // namespace
}  // namespace keyvane
