#pragma once
// The focus watcher this session offers, chosen once at start. On a Wayland session (the
// compositor named in WAYLAND_DISPLAY, whatever Qt's platform is: the program usually runs on
// XWayland there) a wlroots compositor's foreign-toplevel list, else on KDE Plasma the KWin
// script's reports; on an X display (X11, or XWayland under a compositor that offers neither) the
// X11 watcher; otherwise none, with the reason. The program and "keyvane-ctl doctor" choose
// alike, so the doctor says what the program does.
#include <memory>
#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

class ReportedFocusWatcher;

struct FocusWatcherChoice {
    std::unique_ptr<FocusWatcher> watcher;  // nullptr: none
    // Which watcher, or why none, as data for the screens.
    FocusWatch watch;
    // The same in English (Describe(watch)): what the watcher watches, or "none: " and why.
    std::string description;
    // Why this one and not another; what the user should know besides (only some windows are
    // seen, what would make it work). Empty when nothing.
    std::string note;
    // When the desktop shell reports the window in front (KWin): the watcher the reports go to
    // (it is watcher), and the bus name whose owner alone may send them. On GNOME on Wayland the
    // name is org.gnome.Shell and reported is nullptr: a shell extension's first report makes a
    // reported watcher take over from the X11 one.
    ReportedFocusWatcher* reported = nullptr;
    std::string reporterBusName;
};

FocusWatcherChoice ChooseFocusWatcher();

}  // namespace keyvane
