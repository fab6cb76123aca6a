#include "platform/focus/focus_watcher_choice.h"

#include <cstdlib>
#include <string_view>

#ifdef KEYVANE_HAS_X11_FOCUS
#include "platform/x11/x11_focus_watcher.h"
#endif

namespace keyvane {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool OnGnome() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop && std::string_view(desktop).find("GNOME") != std::string_view::npos;
}

}  // namespace

FocusWatcherChoice ChooseFocusWatcher() {
    FocusWatcherChoice choice;
    std::string why = "this build has no X11 support (xcb was not found)";
#ifdef KEYVANE_HAS_X11_FOCUS
    choice.watcher = OpenX11FocusWatcher(nullptr, &why);
#endif
    const bool wayland = EnvSet("WAYLAND_DISPLAY");
    if (choice.watcher) {
        choice.description = choice.watcher->description();
        if (wayland)
            choice.note = "on this Wayland desktop only windows of X11 programs (XWayland) are seen; native "
                          "Wayland windows are not";
        return choice;
    }
    choice.description = "none: " + why;
    if (wayland && OnGnome())
        choice.note = "GNOME on Wayland tells no program which window is in front; a GNOME Shell extension "
                      "would be needed";
    else if (wayland)
        choice.note = "this version sees the window in front only through X11 (XWayland)";
    return choice;
}

}  // namespace keyvane
