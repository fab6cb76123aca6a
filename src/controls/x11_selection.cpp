/*
 * Looks up the owner of a per-screen selection over the X connection Qt already has open. The
 * selection's name must first be turned into an atom, so the server is asked twice and each reply
 * is waited for.
 */
#include "controls/x11_selection.h"

#include <QByteArray>
#include <QGuiApplication>

#ifdef KEYVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace keyvane {

bool X11ScreenSelectionOwned(const std::string& prefix) {
#ifdef KEYVANE_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    // A dot counts only after the last colon: "a.b:0" has its dot at 1 and its colon at 3, which
    // gives screen 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const std::string name = prefix + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    // A failed query leaves owner null, which counts as not owned; free accepts null as well.
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
#else
    (void)prefix;
    return false;
#endif
}

}  // namespace keyvane
