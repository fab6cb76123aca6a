// The X11 side of the key capture, kept apart because Xlib's macros clash with Qt's names.
#include <QGuiApplication>

#include "controls/qt_key_event.h"

#ifdef KEYVANE_HAVE_XKB
#include <X11/XKBlib.h>
#endif

namespace keyvane {

bool SetDetectableAutoRepeat(bool on) {
#ifdef KEYVANE_HAVE_XKB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, on ? True : False, &supported);
    return supported == True;
#else
    (void)on;
    return false;
#endif
}

}  // namespace keyvane
