#pragma once
// The focus watcher of X11 desktops (and of XWayland windows): the window manager names the
// active window in the root window's _NET_ACTIVE_WINDOW property; a change of that property, and
// of the active window's WM_CLASS, _NET_WM_NAME or WM_NAME, is an event on the X connection.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

// A watcher on display (nullptr: $DISPLAY); nullptr, with the reason in why, when the display
// cannot be opened.
std::unique_ptr<FocusWatcher> OpenX11FocusWatcher(const char* display, FocusWatchProblem* why = nullptr);

// The socket file of a local display (":0", ":1.0", "unix:2"): /tmp/.X11-unix/X0 ...; nullopt for
// a display over the network, whose coming back no file shows.
std::optional<std::filesystem::path> X11DisplaySocket(std::string_view display);

}  // namespace keyvane
