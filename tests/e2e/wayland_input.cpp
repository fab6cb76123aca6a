/*
 * Drives a compositor's pointer and keyboard from the test through hand-written protocol tables
 * and libwayland's generic proxy calls. The constructor connects, binds the seat and the two
 * managers, creates both devices and uploads a keymap. Clicks and chords then become requests on
 * those devices, and a round trip at the end of each waits until the compositor has handled them.
 * An xkb state kept beside the keyboard supplies the modifiers sent after each key. A missing
 * connection or manager leaves its fields null, which ok() reports.
 */
#include "wayland_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>

namespace keyvane::test {
namespace {

// The interfaces of the virtual-pointer and virtual-keyboard protocols, as their descriptions
// give them (no copy of either ships with Debian): the requests in order, with their signatures.
extern const wl_interface kVirtualPointer;
extern const wl_interface kVirtualKeyboard;
// One null for each argument that names no interface. Five are enough for the longest signature
// that uses the table, motion_absolute with "uuuuu".
const wl_interface* kNoTypes[5] = {};
const wl_interface* kCreatePointerTypes[] = {&wl_seat_interface, &kVirtualPointer};
const wl_interface* kCreatePointerWithOutputTypes[] = {&wl_seat_interface, &wl_output_interface, &kVirtualPointer};
// A request's place in the array is the number sent on the wire, so the order must stay. In the
// signatures "?" allows a null object, "o" is an object, "n" a new object, and a leading 2 is the
// version that brought the request.
const wl_message kPointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", kCreatePointerTypes},
    {"destroy", "", kNoTypes},
    {"create_virtual_pointer_with_output", "2?o?on", kCreatePointerWithOutputTypes},
};
const wl_interface kPointerManager = {"zwlr_virtual_pointer_manager_v1", 2, 3, kPointerManagerRequests, 0, nullptr};
// Indexes into kPointerRequests: button is its third entry, hence 2, and destroy its ninth, hence
// 8.
enum : uint32_t { kMotionAbsolute = 1, kButton = 2, kFrame = 4, kPointerDestroy = 8 };
const wl_message kPointerRequests[] = {
    {"motion", "uff", kNoTypes},   {"motion_absolute", "uuuuu", kNoTypes}, {"button", "uuu", kNoTypes},
    {"axis", "uuf", kNoTypes},     {"frame", "", kNoTypes},                {"axis_source", "u", kNoTypes},
    {"axis_stop", "uu", kNoTypes}, {"axis_discrete", "uufi", kNoTypes},    {"destroy", "", kNoTypes},
};
const wl_interface kVirtualPointer = {"zwlr_virtual_pointer_v1", 2, 9, kPointerRequests, 0, nullptr};

const wl_interface* kCreateKeyboardTypes[] = {&wl_seat_interface, &kVirtualKeyboard};
const wl_message kKeyboardManagerRequests[] = {{"create_virtual_keyboard", "on", kCreateKeyboardTypes}};
const wl_interface kKeyboardManager = {"zwp_virtual_keyboard_manager_v1", 1, 1, kKeyboardManagerRequests, 0, nullptr};
enum : uint32_t { kKeymap = 0, kKey = 1, kModifiers = 2, kKeyboardDestroy = 3 };
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kNoTypes}, {"key", "uuu", kNoTypes}, {"modifiers", "uuuu", kNoTypes}, {"destroy", "", kNoTypes}};
const wl_interface kVirtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 4, kKeyboardRequests, 0, nullptr};

// Points at the fields of the object under construction, so that the registry listener fills them
// directly.
struct Globals {
    wl_proxy** seat;
    wl_proxy** pointerManager;
    wl_proxy** keyboardManager;
};
// Runs once for each global the compositor announces. The first of a kind is kept and later ones
// are ignored; binding at version 1 leaves out the requests marked as version 2.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    auto bind = [&](wl_proxy** to, const wl_interface* as) {
        if (std::strcmp(interface, as->name) == 0 && !*to)
            *to = static_cast<wl_proxy*>(wl_registry_bind(registry, name, as, 1));
    };
    bind(g->seat, &wl_seat_interface);
    bind(g->pointerManager, &kPointerManager);
    bind(g->keyboardManager, &kKeyboardManager);
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// The layout as text in a file for the compositor.
int KeymapFile(xkb_keymap* keymap, uint32_t* size) {
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    int fd = -1;
    // The size counts the terminating zero. On failure the result is -1; otherwise the caller owns
    // the descriptor.
    if (text) {
        *size = static_cast<uint32_t>(std::strlen(text) + 1);
        fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, *size) != static_cast<ssize_t>(*size)) {
            close(fd);
            fd = -1;
        }
    }
    std::free(text);
    return fd;
}

}  // namespace

WaylandInput::WaylandInput(const std::string& socket, int outputWidth, int outputHeight)
    : width_(outputWidth), height_(outputHeight) {
    display_ = wl_display_connect(socket.c_str());
    if (!display_) return;
    wl_registry* registry = wl_display_get_registry(display_);
    Globals globals{&seat_, &pointerManager_, &keyboardManager_};
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // The globals arrive during this round trip; before it the seat and managers are still null.
    // The registry goes before the local struct its listener writes to.
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    if (pointerManager_) pointer_ = wl_proxy_marshal_constructor(pointerManager_, 0, &kVirtualPointer, seat_, nullptr);
    // The US layout with the kernel's key codes.
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    state_ = keymap_ ? xkb_state_new(keymap_) : nullptr;
    uint32_t size = 0;
    const int keymap = state_ ? KeymapFile(keymap_, &size) : -1;
    // Unlike the pointer's, this create request takes no null seat.
    if (keyboardManager_ && seat_ && keymap >= 0) {
        keyboard_ = wl_proxy_marshal_constructor(keyboardManager_, 0, &kVirtualKeyboard, seat_, nullptr);
        // The keymap has to precede the first key, which the compositor could not interpret
        // without it.
        wl_proxy_marshal(keyboard_, kKeymap, static_cast<uint32_t>(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), keymap, size);
    }
    // libwayland duplicates a descriptor when it queues the request, so this one can be closed at
    // once.
    if (keymap >= 0) close(keymap);
    wl_display_roundtrip(display_);
}

WaylandInput::~WaylandInput() {
    if (keyboard_) {
        // wl_proxy_destroy frees just the client's side, so the destroy request is sent first.
        wl_proxy_marshal(keyboard_, kKeyboardDestroy);
        wl_proxy_destroy(keyboard_);
    }
    if (pointer_) {
        wl_proxy_marshal(pointer_, kPointerDestroy);
        wl_proxy_destroy(pointer_);
    }
    for (wl_proxy* p : {keyboardManager_, pointerManager_, seat_})
        if (p) wl_proxy_destroy(p);
    if (display_) {
        // Gets the queued destroy requests handled before the connection closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void WaylandInput::frame(bool roundtrip) {
    wl_proxy_marshal(pointer_, kFrame);
    if (roundtrip) wl_display_roundtrip(display_);
}

// The place is sent as a fraction of the output's size: x 800 of width 1600 is the middle. Needs a
// pointer, which click() checks.
void WaylandInput::moveTo(int x, int y) {
    wl_proxy_marshal(pointer_, kMotionAbsolute, time_++, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                     static_cast<uint32_t>(width_), static_cast<uint32_t>(height_));
    frame(true);
}

void WaylandInput::click(int x, int y) {
    if (!pointer_) return;
    // From the output's corner onto the place, the last step a pixel's motion inside the window,
    // as a mouse ends its way. XWayland keeps the motion that left a window and moves its pointer
    // by it once the pointer enters the next one, after taking the place from the entry: leaving
    // for the corner is a jump of hundreds of pixels, which only a motion within the window undoes.
    moveTo(0, 0);
    // For a click at 100, 50 the pointer goes 0, 0, then 99, 50, then 100, 50. x must be at least
    // 1, as the coordinates are sent unsigned.
    moveTo(x - 1, y);
    moveTo(x, y);
    wl_proxy_marshal(pointer_, kButton, time_++, static_cast<uint32_t>(BTN_LEFT), 1u);
    frame(false);
    wl_proxy_marshal(pointer_, kButton, time_++, static_cast<uint32_t>(BTN_LEFT), 0u);
    frame(true);
}

// Sends the key, then the modifiers that result from it. With Super and t, the press of Super
// (125, xkb 133) reports its modifier before t goes out, so the compositor sees t with Super held.
void WaylandInput::key(uint32_t key, bool down) {
    wl_proxy_marshal(keyboard_, kKey, time_++, key, down ? 1u : 0u);
    // An xkb key code is the kernel's plus 8.
    xkb_state_update_key(state_, key + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    wl_proxy_marshal(keyboard_, kModifiers, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                     xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                     xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                     xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
}

void WaylandInput::chord(std::initializer_list<uint32_t> keys) {
    if (!keyboard_) return;
    for (uint32_t k : keys) key(k, true);
    for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) key(*k, false);
    // key() just queues its requests; this sends the chord and waits for it.
    wl_display_roundtrip(display_);
}

}  // namespace keyvane::test
