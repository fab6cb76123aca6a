/*
 * Turns the focus watch data into English phrases without a closing full stop, so that callers can
 * join them into longer texts. The FocusWatch form picks one of the other two: the source when a
 * watcher runs, else the X11 reason.
 */
#include "platform/focus_watch.h"

namespace keyvane {

std::string Describe(const FocusWatchProblem& problem) {
    const std::string& d = problem.display;
    // No default case: None and a value outside the enumerators both end as an empty string.
    switch (problem.failure) {
        case FocusWatchFailure::None: return {};
        case FocusWatchFailure::NoX11Support: return "this build has no X11 support (xcb was not found)";
        case FocusWatchFailure::NoXDisplay: return "no X display (DISPLAY is not set)";
        case FocusWatchFailure::XDisplayUnreachable: return "cannot open the X display " + d;
        case FocusWatchFailure::XDisplayNoScreen: return "no screen on the X display " + d;
        case FocusWatchFailure::PointerHeld: return "another program holds the pointer";
        case FocusWatchFailure::NoWaylandSupport:
            return "this build has no Wayland support (libwayland-client was not found)";
        case FocusWatchFailure::NoWaylandDisplay: return "no Wayland display (WAYLAND_DISPLAY is not set)";
        case FocusWatchFailure::WaylandUnreachable: return "cannot connect to the Wayland display " + d;
        case FocusWatchFailure::CompositorSilent: return "the compositor did not answer (" + d + ")";
        case FocusWatchFailure::NoWindowList:
            return "the compositor does not offer zwlr_foreign_toplevel_manager_v1 (" + d + ")";
    }
    return {};
}

// source.waiting is not looked at, so a lost server reads the same as a live one;
// ReconnectingFocusWatcher::description() adds the waiting part itself.
std::string Describe(const FocusWatchSource& source) {
    switch (source.kind) {
        case FocusWatchKind::None: return "none";
        case FocusWatchKind::X11: return "X11 (_NET_ACTIVE_WINDOW on " + source.display + ")";
        case FocusWatchKind::Wlroots: return "wlroots (zwlr_foreign_toplevel_manager_v1 on " + source.display + ")";
        case FocusWatchKind::KWinScript: return "KWin script (ReportActiveWindow on the session bus)";
        case FocusWatchKind::ShellExtension: return "GNOME Shell extension (ReportActiveWindow on the session bus)";
    }
    return {};
}

std::string Describe(const FocusWatch& watch) {
    // Only the X11 reason is given, as X11 is the last way tried: NoXDisplay yields "none: no X
    // display (DISPLAY is not set)". ChooseFocusWatcher() puts the Wayland reason in its note.
    if (watch.source.kind == FocusWatchKind::None) return "none: " + Describe(watch.x11);
    return Describe(watch.source);
}

}  // namespace keyvane
