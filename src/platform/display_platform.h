#pragma once
// Which of Qt's window-system plugins Keyvane's windows use, decided per session before the
// application starts. On a Wayland session with XWayland, Keyvane runs on XWayland: the key
// dialog's capture of the Windows and Menu keys (a keyboard grab), the replay of keys it lets
// pass and the window's remembered place exist only on X11. Native Wayland draws sharper on
// scaled screens, and is used where there is no XWayland (it needs the qt6-wayland package).
// A QT_QPA_PLATFORM the user set is left as it is: it is how the choice is overridden.
#include <string>

namespace keyvane {

struct DisplaySession {
    std::string qtPlatform;      // QT_QPA_PLATFORM
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string display;         // DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
};

struct DisplayPlatformChoice {
    std::string platform;  // the plugin to ask Qt for ("xcb", "wayland"); empty: Qt's own choice
    std::string reason;    // a line saying what is used and why, for the doctor
};

DisplayPlatformChoice ChooseDisplayPlatform(const DisplaySession& session);
// The session of this process's environment.
DisplaySession CurrentDisplaySession();

}  // namespace keyvane
