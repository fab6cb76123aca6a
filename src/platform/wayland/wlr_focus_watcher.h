#pragma once
// The focus watcher of wlroots compositors (sway, Hyprland, river, ...): the compositor lists
// every toplevel window to a client that binds zwlr_foreign_toplevel_manager_v1, with its app id,
// its title and whether it is activated; each change is an event on the Wayland connection. It
// sees native Wayland windows and XWayland ones alike.
#include <memory>
#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

// A watcher on the compositor of display (nullptr: $WAYLAND_DISPLAY); nullptr, with the reason
// in why, when the compositor cannot be reached or does not offer the protocol.
std::unique_ptr<FocusWatcher> OpenWlrFocusWatcher(const char* display, FocusWatchProblem* why = nullptr);

}  // namespace keyvane
