/*
 * Tries the ways of following the front window in a fixed order: the compositor's own window list,
 * KWin's reports on KDE, then X11. The first two return as soon as they succeed; the X11 step runs
 * on into a shared ending that writes the description and note even when nothing opened. Reasons
 * for failed tries collect in choice.watch, and the later texts are made from them.
 */
#include "platform/focus/focus_watcher_choice.h"

#include <cstdlib>
#include <string_view>

#include "platform/focus/reconnecting_focus_watcher.h"
#include "platform/focus/reported_focus_watcher.h"

#ifdef KEYVANE_HAS_X11_FOCUS
#include "platform/x11/x11_focus_watcher.h"
#endif
#ifdef KEYVANE_HAS_WLR_FOCUS
#include "platform/wayland/wlr_focus_watcher.h"
#endif

namespace keyvane {

namespace {

// A variable set to the empty string counts as unset, so an empty WAYLAND_DISPLAY leads to the X11
// path.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A case-sensitive substring test, because the variable may hold a list: "ubuntu:GNOME" matches
// "GNOME".
bool OnDesktop(std::string_view name) {
    const char* desktop = Env("XDG_CURRENT_DESKTOP");
    return desktop && std::string_view(desktop).find(name) != std::string_view::npos;
}

// The socket of the Wayland display: WAYLAND_DISPLAY itself when it is a path, else in the
// runtime folder.
std::filesystem::path WaylandSocket(const char* display) {
    const std::filesystem::path name(display);
    if (name.is_absolute()) return name;
    const char* runtime = Env("XDG_RUNTIME_DIR");
    // "wayland-0" with a runtime folder of /run/user/1000 gives /run/user/1000/wayland-0.
    return std::filesystem::path(runtime ? runtime : "/run/user") / name;
}

}  // namespace

FocusWatcherChoice ChooseFocusWatcher() {
    FocusWatcherChoice choice;
    FocusWatch& watch = choice.watch;
    const char* wayland = Env("WAYLAND_DISPLAY");
#ifdef KEYVANE_HAS_WLR_FOCUS
    if (wayland) {
        if (auto watcher = OpenWlrFocusWatcher(wayland, &watch.wayland)) {
            watch.source = watcher->source();
            choice.description = Describe(watch);
            choice.note = "the compositor lists its windows, native Wayland and XWayland alike";
            // The opener keeps its own copy of the name, because wayland points into the
            // environment, which may change before a reconnection.
            choice.watcher = KeepReconnecting(std::move(watcher),
                                              [display = std::string(wayland)](FocusWatchProblem* why) {
                                                  return OpenWlrFocusWatcher(display.c_str(), why);
                                              },
                                              WaylandSocket(wayland));
            return choice;
        }
    }
#else
    if (wayland) watch.wayland = {FocusWatchFailure::NoWaylandSupport, {}};
#endif
    if (wayland && OnDesktop("KDE")) {
        auto watcher = std::make_unique<ReportedFocusWatcher>(FocusWatchKind::KWinScript);
        // Taken before the move below; the pointer stays valid only while choice.watcher's object
        // lives.
        choice.reported = watcher.get();
        choice.reporterBusName = "org.kde.KWin";
        watch.source = watcher->source();
        choice.description = Describe(watch);
        choice.note = "KWin on Wayland: the program loads a KWin script through org.kde.KWin's scripting "
                      "interface, and the script reports the window in front";
        choice.watcher = std::move(watcher);
        return choice;
    }

    // Remains the reason when the X11 branch is not compiled in; a successful open clears it.
    watch.x11 = {FocusWatchFailure::NoX11Support, {}};
#ifdef KEYVANE_HAS_X11_FOCUS
    if (auto watcher = OpenX11FocusWatcher(nullptr, &watch.x11)) {
        watch.x11 = {};
        watch.source = watcher->source();
        // The display the watcher reports, so a reconnection asks for that one by name. Without a
        // socket path to watch, the plain watcher is kept.
        const std::string display = watch.source.display;
        if (const std::optional<std::filesystem::path> socket = X11DisplaySocket(display))
            watcher = KeepReconnecting(std::move(watcher),
                                       [display](FocusWatchProblem* why) { return OpenX11FocusWatcher(display.c_str(), why); },
                                       *socket);
        choice.watcher = std::move(watcher);
    }
#endif
    choice.description = Describe(watch);
    const bool gnome = wayland && OnDesktop("GNOME");
    if (gnome) choice.reporterBusName = "org.gnome.Shell";
    // GNOME is tested first so that its advice appears even when no X11 watcher opened. With
    // neither Wayland nor a watcher the note stays empty, and the description gives the reason.
    if (gnome)
        choice.note = "GNOME on Wayland tells no program which window is in front, so only windows of X11 "
                      "programs (XWayland) are seen; a GNOME Shell extension calling ReportActiveWindow on "
                      "org.keyvane.Keyvane would make every window count";
    else if (wayland && choice.watcher)
        choice.note = "on this Wayland desktop only windows of X11 programs (XWayland) are seen: " + Describe(watch.wayland);
    else if (wayland)
        choice.note = "the Wayland compositor does not say which window is in front: " + Describe(watch.wayland);
    else if (choice.watcher)
        choice.note = "an X11 session: the window manager names the active window";
    return choice;
}

}  // namespace keyvane
