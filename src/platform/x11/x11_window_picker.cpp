#include "platform/x11/x11_window_picker.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "platform/x11/x11_window_props.h"

namespace keyvane {

namespace {

constexpr uint16_t kCrosshairGlyph = 34;  // of the X cursor font
constexpr uint32_t kEscapeKeysym = 0xFF1B;
// How deep under a frame the program's window is looked for: window managers nest it one or two
// levels down.
constexpr int kFrameDepth = 4;
// How often, and how far apart, a grab another client holds is tried again: half a second in all.
constexpr int kGrabAttempts = 25;
constexpr std::chrono::milliseconds kGrabRetry{20};

template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// The keycodes that give Escape in the server's keyboard mapping.
std::vector<xcb_keycode_t> EscapeKeycodes(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Freed<xcb_get_keyboard_mapping_reply_t> map{xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr)};
    std::vector<xcb_keycode_t> codes;
    if (!map || map->keysyms_per_keycode == 0) return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.reply);
    const int length = xcb_get_keyboard_mapping_keysyms_length(map.reply);
    for (int i = 0; i < length; ++i) {
        if (syms[i] == kEscapeKeysym)
            codes.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode));
    }
    return codes;
}

class X11Picker : public X11WindowPicker {
public:
    X11Picker(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
        atoms_ = InternX11WindowAtoms(c_);
        wmState_ = InternX11Atom(c_, "WM_STATE");
        escape_ = EscapeKeycodes(c_);
    }
    ~X11Picker() override {
        release();
        xcb_disconnect(c_);
    }

    // The grab; false when the pointer cannot be had.
    bool grab(FocusWatchProblem* why) {
        const xcb_font_t font = xcb_generate_id(c_);
        xcb_open_font(c_, font, 6, "cursor");
        cursor_ = xcb_generate_id(c_);
        xcb_create_glyph_cursor(c_, cursor_, font, font, kCrosshairGlyph, kCrosshairGlyph + 1, 0, 0, 0, 0xFFFF,
                                0xFFFF, 0xFFFF);
        xcb_close_font(c_, font);
        // The click on "Pick a window" may still be in a window manager's hands (it grabs the
        // pointer on a press to focus and raise the window): the grab is tried again for a while.
        uint8_t status = XCB_GRAB_STATUS_NOT_VIEWABLE;
        for (int attempt = 0; attempt < kGrabAttempts; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(kGrabRetry);
            Freed<xcb_grab_pointer_reply_t> pointer{xcb_grab_pointer_reply(
                c_,
                xcb_grab_pointer(c_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, cursor_,
                                 XCB_CURRENT_TIME),
                nullptr)};
            status = pointer ? pointer->status : uint8_t{XCB_GRAB_STATUS_NOT_VIEWABLE};
            if (status != XCB_GRAB_STATUS_ALREADY_GRABBED && status != XCB_GRAB_STATUS_FROZEN) break;
        }
        if (status != XCB_GRAB_STATUS_SUCCESS) {
            if (why) *why = {FocusWatchFailure::PointerHeld, {}};
            return false;
        }
        grabbed_ = true;
        // Without the keyboard Escape does not reach us, but the right button still cancels.
        Freed<xcb_grab_keyboard_reply_t> keyboard{xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr)};
        xcb_flush(c_);
        return true;
    }

    int fd() const override { return done_ ? -1 : xcb_get_file_descriptor(c_); }
    const FocusedWindow& picked() const override { return picked_; }

    State dispatch() override {
        while (!done_) {
            if (xcb_connection_has_error(c_)) return finish(State::Cancelled);
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (!event) break;
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_BUTTON_PRESS) {
                const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
                const xcb_window_t child = press->child;
                const uint8_t button = press->detail;
                std::free(event);
                if (button == 3) return finish(State::Cancelled);
                // A click on the bare desktop names no program: the pick goes on.
                if (button != 1 || child == XCB_WINDOW_NONE) continue;
                picked_ = DescribeX11Window(c_, clientOf(child), atoms_);
                return finish(State::Picked);
            }
            if (type == XCB_KEY_PRESS) {
                const xcb_keycode_t key = reinterpret_cast<const xcb_key_press_event_t*>(event)->detail;
                std::free(event);
                for (xcb_keycode_t code : escape_)
                    if (code == key) return finish(State::Cancelled);
                continue;
            }
            std::free(event);
        }
        return done_ ? state_ : State::Picking;
    }

private:
    State finish(State state) {
        release();
        done_ = true;
        state_ = state;
        return state;
    }

    void release() {
        if (grabbed_) {
            xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
            xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
            grabbed_ = false;
        }
        if (cursor_ != XCB_NONE) {
            xcb_free_cursor(c_, cursor_);
            cursor_ = XCB_NONE;
        }
        xcb_flush(c_);
    }

    bool hasWmState(xcb_window_t w) {
        Freed<xcb_get_property_reply_t> r{
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, wmState_, XCB_ATOM_ANY, 0, 0), nullptr)};
        return r && r->type != XCB_ATOM_NONE;
    }

    // The program's window in the top-level window top: the first window with WM_STATE, breadth
    // first; top itself when none has it (no window manager runs).
    xcb_window_t clientOf(xcb_window_t top) {
        std::deque<std::pair<xcb_window_t, int>> queue{{top, 0}};
        while (!queue.empty()) {
            const auto [w, depth] = queue.front();
            queue.pop_front();
            if (hasWmState(w)) return w;
            if (depth >= kFrameDepth) continue;
            Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr)};
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.reply);
            const int count = xcb_query_tree_children_length(tree.reply);
            for (int i = 0; i < count; ++i) queue.emplace_back(children[i], depth + 1);
        }
        return top;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    X11WindowAtoms atoms_;
    xcb_atom_t wmState_ = XCB_ATOM_NONE;
    std::vector<xcb_keycode_t> escape_;
    xcb_cursor_t cursor_ = XCB_NONE;
    bool grabbed_ = false;
    bool done_ = false;
    State state_ = State::Picking;
    FocusedWindow picked_;
};

}  // namespace

std::unique_ptr<X11WindowPicker> StartX11WindowPick(const char* display, FocusWatchProblem* why) {
    xcb_window_t root = XCB_WINDOW_NONE;
    std::string name;
    xcb_connection_t* c = ConnectX11Display(display, &root, &name, why);
    if (!c) return nullptr;
    auto picker = std::make_unique<X11Picker>(c, root);
    if (!picker->grab(why)) return nullptr;
    return picker;
}

}  // namespace keyvane
