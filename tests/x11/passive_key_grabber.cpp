/*
 * Resolves a key name to a keycode, takes a passive grab for it on its own X connection, and then
 * answers from that connection's event queue and from trial grabs of the whole keyboard.
 */
#include "passive_key_grabber.h"

#include <X11/Xlib.h>

namespace keyvane::test {

struct PassiveKeyGrabber::State {
    Display* display = nullptr;
    unsigned keycode = 0;
    int presses = 0;
};

PassiveKeyGrabber::PassiveKeyGrabber(const char* keysymName) : state_(std::make_unique<State>()) {
    state_->display = XOpenDisplay(nullptr);
    if (!state_->display) return;
    const KeySym sym = XStringToKeysym(keysymName);
    state_->keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(state_->display, sym);
    if (state_->keycode == 0) return;
    XGrabKey(state_->display, static_cast<int>(state_->keycode), AnyModifier, DefaultRootWindow(state_->display),
             True, GrabModeAsync, GrabModeAsync);
    // Waits until the server has handled the grab, so a key typed right after construction already
    // meets it.
    XSync(state_->display, False);
}

PassiveKeyGrabber::~PassiveKeyGrabber() {
    if (state_->display) XCloseDisplay(state_->display);
}

bool PassiveKeyGrabber::grabbing() const { return state_->display && state_->keycode != 0; }

unsigned PassiveKeyGrabber::keycode() const { return state_->keycode; }

int PassiveKeyGrabber::presses() {
    if (!state_->display) return 0;
    // XPending keeps the loop from blocking in XNextEvent; releases are drained uncounted.
    while (XPending(state_->display) > 0) {
        XEvent event;
        XNextEvent(state_->display, &event);
        if (event.type == KeyPress && event.xkey.keycode == state_->keycode) ++state_->presses;
    }
    return state_->presses;
}

bool PassiveKeyGrabber::keyboardHeldElsewhere() {
    if (!state_->display) return false;
    Display* d = state_->display;
    const int result = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // A successful trial grab is undone at once, and the XSync below sends the ungrab out instead
    // of leaving it buffered.
    if (result == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    return result == AlreadyGrabbed;
}

}  // namespace keyvane::test
