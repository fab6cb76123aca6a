#pragma once
// Which focus watcher follows the window in front, or why none can, as data: the screens put it
// into the user's language, and Describe() puts it into English for "keyvane-ctl doctor" and the
// automation log. Names of displays are data too; no sentence is made here for a screen.
#include <string>

namespace keyvane {

enum class FocusWatchKind { None, X11, Wlroots, KWinScript, ShellExtension };

// Why a desktop server cannot be watched, or a window picked on it.
enum class FocusWatchFailure {
    None,
    NoX11Support,         // this build has no xcb
    NoXDisplay,           // DISPLAY is not set
    XDisplayUnreachable,  // the X display cannot be opened
    XDisplayNoScreen,     // the X display has no screen of the number asked for
    PointerHeld,          // another program holds the pointer (a pick)
    NoWaylandSupport,     // this build has no libwayland-client
    NoWaylandDisplay,     // WAYLAND_DISPLAY is not set
    WaylandUnreachable,   // the Wayland display cannot be connected to
    CompositorSilent,     // the compositor did not answer in time
    NoWindowList,         // the compositor does not offer zwlr_foreign_toplevel_manager_v1
};

struct FocusWatchProblem {
    FocusWatchFailure failure = FocusWatchFailure::None;
    std::string display;  // the display concerned; empty where none is
    bool operator==(const FocusWatchProblem&) const = default;
};

// What follows the window in front.
struct FocusWatchSource {
    FocusWatchKind kind = FocusWatchKind::None;
    std::string display;   // X11: the X display; Wlroots: the Wayland display; empty otherwise
    bool waiting = false;  // its server went away; it connects again once the server is back
    bool operator==(const FocusWatchSource&) const = default;
};

// What the session's choice came to: the source (kind None: no watcher runs) and, where one was
// tried and could not be had, why: x11 for the X display, wayland for the compositor's window list.
struct FocusWatch {
    FocusWatchSource source;
    FocusWatchProblem x11;
    FocusWatchProblem wayland;
    bool operator==(const FocusWatch&) const = default;
};

// In English: "cannot open the X display :5".
std::string Describe(const FocusWatchProblem& problem);
// In English: "X11 (_NET_ACTIVE_WINDOW on :0)" (waiting or not).
std::string Describe(const FocusWatchSource& source);
// In English: the source, or "none: " and why there is no X11 watcher.
std::string Describe(const FocusWatch& watch);

}  // namespace keyvane
