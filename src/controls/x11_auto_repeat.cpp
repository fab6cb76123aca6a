// The X11 side of the key capture, kept apart because Xlib's macros clash with Qt's names.
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "controls/qt_key_event.h"

#ifdef KEYVANE_HAVE_XKB
#include <X11/XKBlib.h>
#endif
#ifdef KEYVANE_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif

namespace keyvane {

namespace {
#ifdef KEYVANE_HAVE_XKB
Display* ProgramDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}
#endif
}  // namespace

bool SetDetectableAutoRepeat(bool on) {
#ifdef KEYVANE_HAVE_XKB
    Display* display = ProgramDisplay();
    if (!display) return false;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, on ? True : False, &supported);
    return supported == True;
#else
    (void)on;
    return false;
#endif
}

bool HandKeyToDesktop(QWidget* grabber, unsigned keycode) {
#if defined(KEYVANE_HAVE_XKB) && defined(KEYVANE_HAVE_XTEST)
    Display* display = ProgramDisplay();
    QWindow* window = grabber ? grabber->windowHandle() : nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !window || keycode < 8 || keycode > 255 ||
        !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        return false;
    }
    // Qt's requests and these share the one connection, so the server sees them in this order.
    window->setKeyboardGrabEnabled(false);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    XFlush(display);
    return true;
#else
    (void)grabber;
    (void)keycode;
    return false;
#endif
}

}  // namespace keyvane
