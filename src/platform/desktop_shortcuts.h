#pragma once
// Whether the desktop may take Windows key combinations while a window of this program captures
// keys (the key dialog's single-key page, the macro recorder). On X11 the capture's keyboard
// grab holds every key. On XWayland the grab holds the keys only from other X clients: the
// compositor keeps its own bindings unless it honours Xwayland's keyboard grab, which an X client
// cannot see. On native Wayland the compositor keeps them unless it grants the window a
// keyboard-shortcuts inhibitor and says it is active.
#include <string_view>

#include "platform/display_platform.h"

namespace keyvane {

// Where the window's request to keep the compositor's shortcuts from it stands.
enum class ShortcutsInhibit {
    None,        // nothing asked: no capture runs, X11, or a compositor without the protocol
    Requested,   // asked; the compositor has not said it is active
    Active,      // the compositor keeps its shortcuts from the window while it has the keyboard
    Inactive,    // the compositor took it back (for now, or for good)
};

// "none", "requested", "active", "inactive": for logs.
const char* ShortcutsInhibitName(ShortcutsInhibit inhibit);

// qtPlatform: the window system Qt runs on ("xcb", "wayland", "offscreen"...).
bool DesktopMayTakeWindowsKeys(std::string_view qtPlatform, const DisplaySession& session, ShortcutsInhibit inhibit);

}  // namespace keyvane
