/*
 * Presses and releases letter keys through XTest at a steady gap. Each send's measured time is
 * both returned and used to schedule the next, so one slow round trip shifts the later events
 * instead of bunching them.
 */
#include "xtest_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

namespace keyvane::bench {

std::vector<std::chrono::steady_clock::time_point> SendKeyEvents(int count, int gapMs) {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> sent;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return sent;
    auto next = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(next);
        // i / 2 gives a press and its release the same letter: i = 0 and 1 give a, 2 and 3 give b,
        // and 52 starts at a again. An odd count ends on a press.
        const unsigned code = XKeysymToKeycode(display, static_cast<KeySym>(XK_a + (i / 2) % 26));
        const auto before = Clock::now();
        XTestFakeKeyEvent(display, code, i % 2 == 0, CurrentTime);
        // Waits until the server has handled the request; without it the event could sit in Xlib's
        // buffer and "after" would time nothing but the queueing.
        XSync(display, False);
        const auto after = Clock::now();
        sent.push_back(before + (after - before) / 2);
        next = sent.back() + std::chrono::milliseconds(gapMs);
    }
    XCloseDisplay(display);
    return sent;
}

}  // namespace keyvane::bench
