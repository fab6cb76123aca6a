/*
 * Reads four environment variables into a session and picks a Qt platform from it, with a reason
 * to print. The choice depends only on the session passed in.
 */
#include "platform/display_platform.h"

#include <cstdlib>

namespace keyvane {
namespace {

// An unset variable becomes an empty string, so the chooser treats unset and empty alike.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

DisplayPlatformChoice ChooseDisplayPlatform(const DisplaySession& session) {
    if (!session.qtPlatform.empty())
        return {"", "QT_QPA_PLATFORM=" + session.qtPlatform + " is set: Keyvane's windows use it"};
    const bool wayland = !session.waylandDisplay.empty() || session.sessionType == "wayland";
    if (!wayland) return {"", "X11 session: Keyvane's windows use X11"};
    // With WAYLAND_DISPLAY=wayland-0, DISPLAY=:0 gives "xcb"; an empty DISPLAY falls through to
    // "wayland".
    if (!session.display.empty())
        return {"xcb",
                "Wayland session: Keyvane's windows use XWayland, where the key dialog can capture the Windows "
                "and Menu keys and the window keeps its place (QT_QPA_PLATFORM=wayland runs natively; it needs "
                "the package qt6-wayland)"};
    return {"wayland",
            "Wayland session without XWayland: Keyvane's windows use Wayland (the package qt6-wayland); the "
            "desktop may take Windows key combinations before the key dialog sees them, unless it lets the "
            "dialog hold its shortcuts (keyboard-shortcuts-inhibit)"};
}

DisplaySession CurrentDisplaySession() {
    // The order must match DisplaySession's fields: all are strings, so a swap would still
    // compile.
    return {Env("QT_QPA_PLATFORM"), Env("WAYLAND_DISPLAY"), Env("DISPLAY"), Env("XDG_SESSION_TYPE")};
}

}  // namespace keyvane
