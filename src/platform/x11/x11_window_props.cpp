#include "platform/x11/x11_window_props.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text_encoding.h"

namespace keyvane {

namespace {

// Property values are read up to this many 32-bit units (64 KiB): far beyond any class or title.
constexpr uint32_t kMaxPropertyUnits = 16384;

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

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace

xcb_connection_t* ConnectX11Display(const char* display, xcb_window_t* root, std::string* name,
                                    FocusWatchProblem* why) {
    const char* chosen = display ? display : std::getenv("DISPLAY");
    if (!chosen || !*chosen) {
        if (why) *why = {FocusWatchFailure::NoXDisplay, {}};
        return nullptr;
    }
    *name = chosen;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(chosen, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        if (why) *why = {FocusWatchFailure::XDisplayUnreachable, *name};
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        if (why) *why = {FocusWatchFailure::XDisplayNoScreen, *name};
        return nullptr;
    }
    *root = it.data->root;
    return c;
}

xcb_atom_t InternX11Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

X11WindowAtoms InternX11WindowAtoms(xcb_connection_t* c) {
    return {InternX11Atom(c, "_NET_WM_NAME"), InternX11Atom(c, "UTF8_STRING"), InternX11Atom(c, "_NET_WM_PID")};
}

FocusedWindow DescribeX11Window(xcb_connection_t* c, xcb_window_t window, const X11WindowAtoms& atoms) {
    FocusedWindow w;
    if (window == XCB_WINDOW_NONE) return w;
    // The requests go out together: one round trip to the server, not four.
    const auto classCookie = AskProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const auto netNameCookie = AskProperty(c, window, atoms.netWmName, atoms.utf8String);
    const auto nameCookie = AskProperty(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    const auto pidCookie = xcb_get_property(c, 0, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    // WM_CLASS: the instance name, a NUL, the class name, a NUL.
    const std::string wmClass = PropertyBytes(c, classCookie);
    const size_t split = wmClass.find('\0');
    w.instance = Latin1ToUtf8(wmClass.substr(0, split));
    if (split != std::string::npos) {
        const std::string rest = wmClass.substr(split + 1);
        w.appId = Latin1ToUtf8(rest.substr(0, rest.find('\0')));
    }
    w.title = CleanUtf8(PropertyBytes(c, netNameCookie));
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::string name = PropertyBytes(c, nameCookie, &type);
    if (w.title.empty()) w.title = type == atoms.utf8String ? CleanUtf8(name) : Latin1ToUtf8(name);
    if (xcb_get_property_reply_t* pid = xcb_get_property_reply(c, pidCookie, nullptr)) {
        uint32_t value = 0;
        if (pid->format == 32 && xcb_get_property_value_length(pid) >= 4) {
            std::memcpy(&value, xcb_get_property_value(pid), 4);
            w.pid = value <= 0x7FFFFFFF ? static_cast<int>(value) : 0;
        }
        std::free(pid);
    }
    return w;
}

}  // namespace keyvane
