#pragma once
// A second X client standing for the desktop: it holds a passive grab on one key (as a desktop
// does for its volume and playback keys) and counts the presses the server gives it. Kept apart
// from the Qt code because Xlib's macros clash with Qt's names.
#include <memory>

namespace keyvane::test {

class PassiveKeyGrabber {
  public:
    // Connects to $DISPLAY and grabs the key of keysymName on the root window, any modifiers.
    explicit PassiveKeyGrabber(const char* keysymName);
    ~PassiveKeyGrabber();
    bool grabbing() const;
    // The key's X keycode; 0 when it has none.
    unsigned keycode() const;
    // Reads what the server has sent; the presses so far.
    int presses();
    // Whether another client holds the keyboard (an active grab of this client's is refused).
    bool keyboardHeldElsewhere();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace keyvane::test
