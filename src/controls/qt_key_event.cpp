#include "controls/qt_key_event.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace keyvane {
namespace {

// Platforms whose native scan code is the evdev code itself (Qt's own evdev keyboard input);
// X11 and Wayland give the xkb keycode, evdev code + 8.
bool ScanCodeIsEvdev() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("eglfs") || platform == QLatin1String("linuxfb") ||
           platform == QLatin1String("vkkhrdisplay");
}

}  // namespace

NativeKeyEvent NativeKeyEventFromQt(const QKeyEvent& event) {
    NativeKeyEvent native;
    if (ScanCodeIsEvdev()) {
        native.evdevCode = event.nativeScanCode();
    } else {
        native.x11Keycode = event.nativeScanCode();
    }
    native.keysym = event.nativeVirtualKey();
    native.release = event.type() == QEvent::KeyRelease;
    native.autoRepeat = event.isAutoRepeat();
    native.timeMs = event.timestamp();
    return native;
}

KeyMessage KeyMessageFromQt(const QKeyEvent& event) {
    return TranslateKeyEvent(NativeKeyEventFromQt(event));
}

}  // namespace keyvane
