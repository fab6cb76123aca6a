// What the X server itself says about the desktop, asked over a connection of the test's own:
// keyboard grabs, selection owners, the stacking order, pixels, window depths, property changes.
#include "desktop_session.h"

#include <poll.h>

#ifdef KEYVANE_E2E_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace keyvane::test {

// Finds out by trying to grab the keyboard itself: the server answers "already grabbed" when
// another client holds it. The result is empty without a connection, without a reply or in a build
// without xcb.
std::optional<bool> DesktopSession::keyboardGrabbed() const {
#ifdef KEYVANE_E2E_HAS_XCB
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        // xcb_connect returns a connection object even when it fails, and that object still has to
        // be released.
        xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_window_t screenRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, screenRoot, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    std::optional<bool> grabbed;
    if (reply) grabbed = reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    free(reply);
    // When the attempt succeeded, this connection now holds the keyboard and must give it back, or
    // the probe itself would keep keys from the program. Requests are only queued, so the flush
    // sends this one before the connection closes.
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_disconnect(c);
    return grabbed;
#else
    return std::nullopt;
#endif
}

#ifdef KEYVANE_E2E_HAS_XCB
namespace {
// A connection of the test's own to the display, closed when it goes.
struct XConnection {
    // A failed connection shows only in ok(), which callers ask before they use root() or atom().
    explicit XConnection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~XConnection() { xcb_disconnect(c); }
    bool ok() const { return !xcb_connection_has_error(c); }
    xcb_atom_t atom(const std::string& name) const {
        // The 0 asks the server to create the name if it does not exist yet, so a property can be
        // watched before anyone has set it.
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    xcb_connection_t* c;
};
}  // namespace
#endif

std::optional<bool> DesktopSession::selectionOwned(const std::string& selection) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection x(display);
    if (!x.ok()) return std::nullopt;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, x.atom(selection)), nullptr);
    // A failed request reads as not owned; the empty result is kept for a missing connection or a
    // build without xcb.
    const bool owned = r && r->owner != XCB_NONE;
    free(r);
    return owned;
#else
    (void)selection;
    return std::nullopt;
#endif
}

// Runs the action and tells whether the named root window property was written or deleted
// afterwards. Without a connection it returns false and the action is not run; in a build without
// xcb the action runs, but the answer is still false.
bool DesktopSession::rootPropertyChanges(const std::string& property, const std::function<void()>& action) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection x(display);
    if (!x.ok()) return false;
    const xcb_atom_t atom = x.atom(property);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The check waits for the server's answer, so the event mask is in force before the action
    // starts and an early change is not missed.
    xcb_request_check(x.c, xcb_change_window_attributes_checked(x.c, x.root(), XCB_CW_EVENT_MASK, &mask));
    action();
    pollfd p{xcb_get_file_descriptor(x.c), POLLIN, 0};
    for (;;) {
        // Events already read into xcb's own queue no longer make the descriptor readable, so the
        // queue is emptied before each poll.
        while (xcb_generic_event_t* e = xcb_poll_for_event(x.c)) {
            // The top bit marks events sent by another client; masking it makes 0x9C and 0x1C both
            // count as a property change.
            const bool hit = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                             reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == atom;
            free(e);
            if (hit) return true;
        }
        // The ten seconds apply to each wait, so unrelated events start them anew. A timeout and a
        // poll error both end in false.
        if (::poll(&p, 1, 10000) <= 0) return false;
    }
#else
    (void)property;
    action();
    return false;
#endif
}

// Window ids from bottom to top, in decimal as xdotool prints them, so they can be compared with
// DesktopWindow::id.
std::vector<std::string> DesktopSession::stackingOrder() const {
    std::vector<std::string> order;
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection x(display);
    if (!x.ok()) return order;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, x.root(), x.atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr);
    // A property that does not exist comes back with format 0, which leaves the list empty and
    // leads to the window tree below.
    if (r && r->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        // The length is in bytes and each id takes four: 12 bytes give three ids.
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) order.push_back(std::to_string(ids[i]));
    }
    free(r);
    if (!order.empty()) return order;
    // No window manager: the windows are the root's own children, in the server's stacking order.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, x.root()), nullptr);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) order.push_back(std::to_string(children[i]));
    }
    free(tree);
#endif
    return order;
}

// Fetches a one by one image of the root window, so it sees what is on the screen there, whichever
// window drew it. A point outside the screen makes the request fail and gives an empty result.
std::optional<uint32_t> DesktopSession::screenPixel(int x, int y) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection c(display);
    if (!c.ok()) return std::nullopt;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c.c, xcb_get_image(c.c, XCB_IMAGE_FORMAT_Z_PIXMAP, c.root(), static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    std::optional<uint32_t> colour;
    if (r && xcb_get_image_data_length(r) >= 4) {
        const uint8_t* p = xcb_get_image_data(r);  // BGRX on the test's 24-bit screen
        // Bytes 0x30, 0x20, 0x10 become 0x102030, that is red, green, blue from the high byte
        // down.
        colour = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    free(r);
    return colour;
#else
    (void)x;
    (void)y;
    return std::nullopt;
#endif
}

// The id is the decimal text from the window listing. A window that is gone yields no reply and so
// an empty result.
std::optional<int> DesktopSession::windowDepth(const std::string& id) const {
#ifdef KEYVANE_E2E_HAS_XCB
    XConnection c(display);
    if (!c.ok()) return std::nullopt;
    xcb_get_geometry_reply_t* r =
        xcb_get_geometry_reply(c.c, xcb_get_geometry(c.c, static_cast<xcb_window_t>(std::stoul(id))), nullptr);
    std::optional<int> depth;
    if (r) depth = r->depth;
    free(r);
    return depth;
#else
    (void)id;
    return std::nullopt;
#endif
}

}  // namespace keyvane::test
