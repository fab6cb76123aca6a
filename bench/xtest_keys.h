#pragma once
// Key events sent through the X server's test extension, kept apart from the Qt code (Xlib's
// macros clash with Qt's names).
#include <chrono>
#include <vector>

namespace keyvane::bench {

// Sends count key events gapMs apart on the display DISPLAY names, over a connection of its own:
// presses and releases of the letters a, b, c, ... in turn. The time of each send: half way
// through the request and the X server's answer to it. Empty when the display cannot be opened.
std::vector<std::chrono::steady_clock::time_point> SendKeyEvents(int count, int gapMs);

}  // namespace keyvane::bench
