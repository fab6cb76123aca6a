#include "platform/x11/x11_focus_watcher.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/text_encoding.h"

namespace keyvane {

namespace {

// Property values are read up to this many 32-bit units (64 KiB): far beyond any class or title.
constexpr uint32_t kMaxPropertyUnits = 16384;

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    return xcb_get_property(c, 0, window, property, type, 0, kMaxPropertyUnits);
}

// The bytes of the property asked for (of any type when it was asked with XCB_ATOM_ANY), its
// type in *gotType; empty when the window or the property is not there.
std::string PropertyBytes(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t* gotType = nullptr) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::string value;
    if (reply && reply->format == 8) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0) value.assign(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<size_t>(length));
    }
    if (gotType) *gotType = reply ? reply->type : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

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

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

class X11FocusWatcher : public FocusWatcher {
public:
    X11FocusWatcher(xcb_connection_t* c, xcb_window_t root, std::string display)
        : c_(c), root_(root), display_(std::move(display)) {
        netActiveWindow_ = InternAtom(c_, "_NET_ACTIVE_WINDOW");
        netWmName_ = InternAtom(c_, "_NET_WM_NAME");
        utf8String_ = InternAtom(c_, "UTF8_STRING");
        netWmPid_ = InternAtom(c_, "_NET_WM_PID");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~X11FocusWatcher() override { xcb_disconnect(c_); }

    std::string description() const override { return "X11 (_NET_ACTIVE_WINDOW on " + display_ + ")"; }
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
                                    (p->atom == XCB_ATOM_WM_CLASS || p->atom == XCB_ATOM_WM_NAME || p->atom == netWmName_);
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

    FocusedWindow describe() {
        FocusedWindow w;
        if (active_ == XCB_WINDOW_NONE) return w;
        // The requests go out together: one round trip to the server, not four.
        const auto classCookie = AskProperty(c_, active_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        const auto netNameCookie = AskProperty(c_, active_, netWmName_, utf8String_);
        const auto nameCookie = AskProperty(c_, active_, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
        const auto pidCookie = xcb_get_property(c_, 0, active_, netWmPid_, XCB_ATOM_CARDINAL, 0, 1);
        // WM_CLASS: the instance name, a NUL, the class name, a NUL.
        const std::string wmClass = PropertyBytes(c_, classCookie);
        const size_t split = wmClass.find('\0');
        w.instance = Latin1ToUtf8(wmClass.substr(0, split));
        if (split != std::string::npos) {
            const std::string rest = wmClass.substr(split + 1);
            w.appId = Latin1ToUtf8(rest.substr(0, rest.find('\0')));
        }
        w.title = CleanUtf8(PropertyBytes(c_, netNameCookie));
        xcb_atom_t type = XCB_ATOM_NONE;
        const std::string name = PropertyBytes(c_, nameCookie, &type);
        if (w.title.empty()) w.title = type == utf8String_ ? CleanUtf8(name) : Latin1ToUtf8(name);
        if (xcb_get_property_reply_t* pid = xcb_get_property_reply(c_, pidCookie, nullptr)) {
            uint32_t value = 0;
            if (pid->format == 32 && xcb_get_property_value_length(pid) >= 4) {
                std::memcpy(&value, xcb_get_property_value(pid), 4);
                w.pid = value <= 0x7FFFFFFF ? static_cast<int>(value) : 0;
            }
            std::free(pid);
        }
        return w;
    }

    void report() {
        FocusedWindow w = describe();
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
    xcb_atom_t netActiveWindow_ = XCB_ATOM_NONE, netWmName_ = XCB_ATOM_NONE, utf8String_ = XCB_ATOM_NONE,
               netWmPid_ = XCB_ATOM_NONE;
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

std::unique_ptr<FocusWatcher> OpenX11FocusWatcher(const char* display, std::string* why) {
    const char* name = display ? display : std::getenv("DISPLAY");
    if (!name || !*name) {
        if (why) *why = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(name, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        if (why) *why = std::string("cannot open the X display ") + name;
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        if (why) *why = std::string("no screen on the X display ") + name;
        return nullptr;
    }
    return std::make_unique<X11FocusWatcher>(c, it.data->root, name);
}

}  // namespace keyvane
