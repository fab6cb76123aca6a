#include "controls/wayland_shortcuts_inhibitor.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <string_view>

#if KEYVANE_HAVE_WAYLAND
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#endif

namespace keyvane {
namespace {

// The compositor's answers are read by Qt's own reading of the connection; ours are dispatched
// from our queue this often while an inhibitor is held.
constexpr int kPollMs = 100;

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

#if KEYVANE_HAVE_WAYLAND
struct Compositor {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* manager = nullptr;
    // One inhibitor at a time: one capture runs at a time, and a second inhibitor for the same
    // surface and seat is a protocol error that would end the program's connection.
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
    WaylandShortcutsInhibitor* owner = nullptr;
};

Compositor& TheCompositor() {
    static Compositor compositor;
    return compositor;
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* c = static_cast<Compositor*>(data);
    if (std::string_view(interface) == zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name && !c->manager) {
        c->manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

QPlatformNativeInterface* Native() { return QGuiApplication::platformNativeInterface(); }

// Binds the manager once, on a queue of ours, when the compositor offers it.
bool BindManager() {
    Compositor& c = TheCompositor();
    if (c.queue) return c.manager != nullptr;
    c.display = static_cast<wl_display*>(Native()->nativeResourceForIntegration("wl_display"));
    if (!c.display) return false;
    c.queue = wl_display_create_queue(c.display);
    // The registry is made on our queue through a wrapper, so that no answer reaches Qt's queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(c.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), c.queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, &c);
    wl_display_roundtrip_queue(c.display, c.queue);
    wl_registry_destroy(registry);
    return c.manager != nullptr;
}
#endif

}  // namespace

#if KEYVANE_HAVE_WAYLAND
namespace {
// Dispatched from our queue on the UI thread.
void OnActive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
    static_cast<WaylandShortcutsInhibitor*>(data)->compositorAnswered(true);
}
void OnInactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
    static_cast<WaylandShortcutsInhibitor*>(data)->compositorAnswered(false);
}
const zwp_keyboard_shortcuts_inhibitor_v1_listener kInhibitorListener = {OnActive, OnInactive};
}  // namespace
#endif

WaylandShortcutsInhibitor::WaylandShortcutsInhibitor(QWidget* window, QObject* parent)
    : QObject(parent), window_(window), poll_(new QTimer(this)) {
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &WaylandShortcutsInhibitor::poll);
}

WaylandShortcutsInhibitor::~WaylandShortcutsInhibitor() { release(); }

bool WaylandShortcutsInhibitor::request() {
    if (requested_) return true;
    if (!OnWayland()) return true;
#if KEYVANE_HAVE_WAYLAND
    QWindow* handle = window_->windowHandle();
    if (!handle || !handle->isExposed()) return false;
    if (!BindManager()) return true;
    auto* surface = static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", handle));
    auto* seat = static_cast<wl_seat*>(Native()->nativeResourceForIntegration("wl_seat"));
    if (!surface || !seat) return false;
    Compositor& c = TheCompositor();
    if (c.owner) c.owner->release();
    c.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(c.manager, surface, seat);
    zwp_keyboard_shortcuts_inhibitor_v1_add_listener(c.inhibitor, &kInhibitorListener, this);
    c.owner = this;
    requested_ = true;
    setState(ShortcutsInhibit::Requested);
    // A compositor that grants it at once has said so by the end of the round trip.
    wl_display_roundtrip_queue(c.display, c.queue);
    poll_->start();
#endif
    return true;
}

void WaylandShortcutsInhibitor::release() {
    if (!requested_) return;
    requested_ = false;
    poll_->stop();
#if KEYVANE_HAVE_WAYLAND
    Compositor& c = TheCompositor();
    if (c.owner == this) {
        zwp_keyboard_shortcuts_inhibitor_v1_destroy(c.inhibitor);
        c.inhibitor = nullptr;
        c.owner = nullptr;
        wl_display_flush(c.display);
    }
#endif
    setState(ShortcutsInhibit::None);
}

void WaylandShortcutsInhibitor::poll() {
#if KEYVANE_HAVE_WAYLAND
    const Compositor& c = TheCompositor();
    if (c.queue) wl_display_dispatch_queue_pending(c.display, c.queue);
#endif
}

void WaylandShortcutsInhibitor::compositorAnswered(bool active) {
    if (requested_) setState(active ? ShortcutsInhibit::Active : ShortcutsInhibit::Inactive);
}

void WaylandShortcutsInhibitor::setState(ShortcutsInhibit state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT stateChanged();
}

}  // namespace keyvane
