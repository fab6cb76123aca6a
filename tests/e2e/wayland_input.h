#pragma once
// Input for a headless sway, which has no input devices of its own: the test's own client makes
// a pointer and a keyboard with the compositor's virtual-pointer and virtual-keyboard protocols
// (wlroots) and uses them as a mouse and a keyboard would. The keyboard has the usual US layout
// with the kernel's key codes, as a real keyboard's; what it types goes to the window with the
// keyboard focus, native or XWayland, through the compositor's own bindings first.
#include <cstdint>
#include <initializer_list>
#include <string>

struct wl_display;
struct wl_proxy;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace keyvane::test {

class WaylandInput {
public:
    // socket: the compositor's socket (an absolute path); outputWidth x outputHeight: the size of
    // the output the pointer moves on.
    WaylandInput(const std::string& socket, int outputWidth, int outputHeight);
    ~WaylandInput();
    WaylandInput(const WaylandInput&) = delete;
    WaylandInput& operator=(const WaylandInput&) = delete;

    // Whether the compositor gave the pointer and the keyboard.
    bool ok() const { return pointer_ && keyboard_; }
    // A left click at x, y of the output, the pointer coming from the output's top-left corner
    // (which no window may cover).
    void click(int x, int y);
    // The keys (kernel key codes, linux/input-event-codes.h) pressed in order and released in
    // the reverse order, as a key combination is typed.
    void chord(std::initializer_list<uint32_t> keys);

private:
    void frame(bool roundtrip);
    void moveTo(int x, int y);
    void key(uint32_t key, bool down);

    wl_display* display_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* pointerManager_ = nullptr;
    wl_proxy* keyboardManager_ = nullptr;
    wl_proxy* pointer_ = nullptr;
    wl_proxy* keyboard_ = nullptr;
    int width_, height_;
    uint32_t time_ = 1;
    // The keyboard's layout and state: the compositor takes the modifiers from what the virtual
    // keyboard says, not from its keys.
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

}  // namespace keyvane::test
