#include "platform/x11/x11_focus_watcher.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_window_props.h"

namespace keyvane {

namespace {

class X11FocusWatcher : public FocusWatcher {
public:
    X11FocusWatcher(xcb_connection_t* c, xcb_window_t root, std::string display)
        : c_(c), root_(root), display_(std::move(display)) {
        netActiveWindow_ = InternX11Atom(c_, "_NET_ACTIVE_WINDOW");
        atoms_ = InternX11WindowAtoms(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~X11FocusWatcher() override { xcb_disconnect(c_); }

    std::string description() const override { return "X11 (_NET_ACTIVE_WINDOW on " + display_ + ")"; }
    int fd() const override { return gone_ ? -1 : xcb_get_file_descriptor(c_); }

    bool dispatch() override {
        if (gone_) return false;
        bool activeChanged = !started_, windowChanged = false;
        started_ = true;
        auto take = [&](xcb_generic_event_t* event) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (p->window == root_ && p->atom == netActiveWindow_) activeChanged = true;
                else if (p->window == active_ && active_ != XCB_WINDOW_NONE &&
                         (p->atom == XCB_ATOM_WM_CLASS || p->atom == XCB_ATOM_WM_NAME || p->atom == atoms_.netWmName))
                    windowChanged = true;
            }
            // Errors (a window that went away between its report and our requests) are left:
            // the property reads of such a window come back empty.
            std::free(event);
        };
        if (xcb_connection_has_error(c_)) gone_ = true;
        while (xcb_generic_event_t* event = gone_ ? nullptr : xcb_poll_for_event(c_)) take(event);
        while (!gone_ && (activeChanged || windowChanged)) {
            if (activeChanged) follow(activeWindow());
            activeChanged = windowChanged = false;
            report();
            // Events that came in while the replies were awaited sit in xcb's queue, where the
            // descriptor no longer shows them: they are taken now.
            while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c_)) take(event);
        }
        return !gone_;
    }

private:
    xcb_window_t activeWindow() {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, netActiveWindow_, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&window, xcb_get_property_value(reply), 4);
        std::free(reply);
        return window;
    }

    // Watches the new active window's own properties (its title changes as a browser's tabs do)
    // and stops watching the one before.
    void follow(xcb_window_t window) {
        if (window == active_) return;
        if (active_ != XCB_WINDOW_NONE) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c_, active_, XCB_CW_EVENT_MASK, &none);
        }
        active_ = window;
        if (active_ != XCB_WINDOW_NONE) {
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c_, active_, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_flush(c_);
    }

    void report() {
        FocusedWindow w = DescribeX11Window(c_, active_, atoms_);
        // A server that went away answers nothing: that is no window change.
        if (xcb_connection_has_error(c_)) gone_ = true;
        if (gone_ || (reported_ && w == last_)) return;
        reported_ = true;
        last_ = w;
        if (onFocus) onFocus(w);
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    std::string display_;
    xcb_atom_t netActiveWindow_ = XCB_ATOM_NONE;
    X11WindowAtoms atoms_;
    xcb_window_t active_ = XCB_WINDOW_NONE;
    FocusedWindow last_;
    bool reported_ = false;
    bool started_ = false;
    bool gone_ = false;
};

}  // namespace

std::unique_ptr<FocusWatcher> OpenX11FocusWatcher(const char* display, std::string* why) {
    xcb_window_t root = XCB_WINDOW_NONE;
    std::string name;
    xcb_connection_t* c = ConnectX11Display(display, &root, &name, why);
    if (!c) return nullptr;
    return std::make_unique<X11FocusWatcher>(c, root, name);
}

}  // namespace keyvane
