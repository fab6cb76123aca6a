// The X11 side of the key capture, kept apart because Xlib's macros clash with Qt's names.
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "controls/qt_key_event.h"

#ifdef KEYVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif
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

std::optional<ReplaySpan> HandKeyToDesktop(QWidget* grabber, unsigned keycode) {
#if defined(KEYVANE_HAVE_XKB) && defined(KEYVANE_HAVE_XTEST)
    Display* display = ProgramDisplay();
    QWindow* window = grabber ? grabber->windowHandle() : nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !window || keycode < 8 || keycode > 255 ||
        !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        return std::nullopt;
    }
    // Qt's requests and these share the one connection, so the server sees them in this order;
    // once Xlib has sent a request it holds the connection, so NextRequest numbers the next one.
    window->setKeyboardGrabEnabled(false);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    ReplaySpan span;
    span.first = static_cast<uint32_t>(NextRequest(display));
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    span.last = static_cast<uint32_t>(NextRequest(display) - 1);
    XFlush(display);
    return span;
#else
    (void)grabber;
    (void)keycode;
    return std::nullopt;
#endif
}

std::optional<X11KeyPress> X11KeyPressFrom(const QByteArray& eventType, const void* message) {
#ifdef KEYVANE_HAVE_XCB
    if (eventType != "xcb_generic_event_t" || !message) return std::nullopt;
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & 0x7f) != XCB_KEY_PRESS) return std::nullopt;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    return X11KeyPress{press->detail, press->time, generic->full_sequence};
#else
    (void)eventType;
    (void)message;
    return std::nullopt;
#endif
}

}  // namespace keyvane
