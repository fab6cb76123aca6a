/*
 * Judges from the Qt platform name, the session and the inhibitor state whether the desktop can
 * take key combinations first.
 */
#include "platform/desktop_shortcuts.h"

namespace keyvane {

const char* ShortcutsInhibitName(ShortcutsInhibit inhibit) {
    switch (inhibit) {
        case ShortcutsInhibit::Requested: return "requested";
        case ShortcutsInhibit::Active: return "active";
        case ShortcutsInhibit::Inactive: return "inactive";
        case ShortcutsInhibit::None: break;
    }
    return "none";
}

bool DesktopMayTakeWindowsKeys(std::string_view qtPlatform, const DisplaySession& session, ShortcutsInhibit inhibit) {
    if (qtPlatform == "xcb") return !session.waylandDisplay.empty() || session.sessionType == "wayland";
    // Matches by prefix, so "wayland-egl" counts too; a shorter name is compared whole. Requested
    // still yields true, since only Active confirms the inhibitor.
    if (qtPlatform.substr(0, 7) == "wayland") return inhibit != ShortcutsInhibit::Active;
    // No desktop around the window (offscreen, a VNC server's own screen).
    return false;
}

}  // namespace keyvane
