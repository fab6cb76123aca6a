#include "platform/x11/x11_focus_watcher.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/x11/x11_window_props.h"

namespace keyvane {

namespace {

// The X server's time (milliseconds, 32 bits, wrapping) of the event as a time on the steady
// clock. Servers on this machine count on CLOCK_MONOTONIC, as the steady clock does; an age
// beyond a second (or in the future) means a server counting on another clock (over the
// network): nullopt.
std::optional<std::chrono::steady_clock::time_point> ServerTimeOnSteadyClock(xcb_timestamp_t time) {
    timespec ts{};
    if (::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    const uint32_t nowMs = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
    const int32_t ageMs = static_cast<int32_t>(nowMs - time);
    if (ageMs < 0 || ageMs > 1000) return std::nullopt;
    return now - std::chrono::milliseconds(ageMs);
}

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

    FocusWatchSource source() const override { return {FocusWatchKind::X11, display_}; }
    int fd() const override { return gone_ ? -1 : xcb_get_file_descriptor(c_); }
    std::optional<std::chrono::steady_clock::time_point> changedAt() const override { return changedAt_; }

    bool dispatch() override {
        if (gone_) return false;
        bool activeChanged = !started_, windowChanged = false;
        changedAt_.reset();
        started_ = true;
        auto take = [&](xcb_generic_event_t* event) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                const bool active = p->window == root_ && p->atom == netActiveWindow_;
                const bool window = !active && p->window == active_ && active_ != XCB_WINDOW_NONE &&
                                    (p->atom == XCB_ATOM_WM_CLASS || p->atom == XCB_ATOM_WM_NAME || p->atom == atoms_.netWmName);
                if (active || window) changedAt_ = ServerTimeOnSteadyClock(p->time);
                activeChanged |= active;
                windowChanged |= window;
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
    std::optional<std::chrono::steady_clock::time_point> changedAt_;
    bool reported_ = false;
    bool started_ = false;
    bool gone_ = false;
};

}  // namespace

std::optional<std::filesystem::path> X11DisplaySocket(std::string_view display) {
    const size_t colon = display.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return std::nullopt;
    const std::string_view rest = display.substr(colon + 1);
    const std::string_view number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::filesystem::path("/tmp/.X11-unix") / ("X" + std::string(number));
}

std::unique_ptr<FocusWatcher> OpenX11FocusWatcher(const char* display, FocusWatchProblem* why) {
    xcb_window_t root = XCB_WINDOW_NONE;
    std::string name;
    xcb_connection_t* c = ConnectX11Display(display, &root, &name, why);
    if (!c) return nullptr;
    return std::make_unique<X11FocusWatcher>(c, root, name);
}

}  // namespace keyvane
