#pragma once
// The focus watcher this session offers, chosen once at start: on an X display (X11, or XWayland
// under a Wayland compositor) the X11 watcher; otherwise none, with the reason. The program and
// "keyvane-ctl doctor" choose alike, so the doctor says what the program does.
#include <memory>
#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

struct FocusWatcherChoice {
    std::unique_ptr<FocusWatcher> watcher;  // nullptr: none
    // What the watcher watches, or "none: " and why.
    std::string description;
    // What the user should know besides (only some windows are seen, what would make it work);
    // empty when nothing.
    std::string note;
};

FocusWatcherChoice ChooseFocusWatcher();

}  // namespace keyvane
