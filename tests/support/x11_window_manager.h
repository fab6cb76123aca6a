#pragma once
// A test's stand-in for an X11 window manager: it makes top-level windows with a chosen WM_CLASS
// and titles, and names the active window in the root window's _NET_ACTIVE_WINDOW, as a window
// manager does when a window comes to the front. Needs xcb.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace keyvane::test {

class X11WindowManager {
public:
    explicit X11WindowManager(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        active_ = atom("_NET_ACTIVE_WINDOW");
    }
    ~X11WindowManager() { xcb_disconnect(c_); }
    X11WindowManager(const X11WindowManager&) = delete;
    X11WindowManager& operator=(const X11WindowManager&) = delete;

    bool ready() const { return !xcb_connection_has_error(c_) && active_ != XCB_ATOM_NONE; }

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                        nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }
    // Sets an 8-bit property of window w.
    void setText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& bytes) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<uint32_t>(bytes.size()),
                            bytes.data());
        xcb_flush(c_);
    }
    // A top-level window with WM_CLASS "instance\0klass\0" (none when both are empty).
    xcb_window_t window(const std::string& instance, const std::string& klass) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!instance.empty() || !klass.empty())
            setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, instance + '\0' + klass + '\0');
        xcb_flush(c_);
        return w;
    }
    // A shown top-level window of class klass (instance and class) and title, asking to be at
    // (x, y) as a user-placed window does.
    xcb_window_t shown(const std::string& klass, const std::string& title, int x, int y, int width, int height) {
        const xcb_window_t w = xcb_generate_id(c_);
        const uint32_t grey = 0x606060;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &grey);
        setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, klass + '\0' + klass + '\0');
        setText(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), title);
        // WM_NORMAL_HINTS with USPosition: a window manager leaves the window where it asked to be.
        uint32_t hints[18] = {1u, static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            hints);
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }
    bool viewable(xcb_window_t w) {
        auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool shownNow = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return shownNow;
    }
    // Whether a window manager has put w into a frame of its own.
    bool framed(xcb_window_t w) {
        auto* t = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        const bool inFrame = t && t->parent != root_ && t->parent != XCB_WINDOW_NONE;
        std::free(t);
        return inFrame && viewable(w);
    }
    // The window's _NET_WM_PID, as a program sets it on its windows.
    void setPid(xcb_window_t w, uint32_t pid) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_flush(c_);
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
    }
    // What a window manager does when w comes to the front.
    void activate(xcb_window_t w) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, active_, XCB_ATOM_WINDOW, 32, 1, &w);
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t active_ = XCB_ATOM_NONE;
};

}  // namespace keyvane::test
