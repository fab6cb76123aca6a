// keyvane-test-window: a native Wayland window of a chosen app id and title, for the tests of
// the focus watchers under a headless compositor. It maps one plain xdg-shell toplevel and then
// answers the compositor until it is ended (or the compositor goes away). With LATER_TITLE it
// takes that title once the compositor first activates it, as a program whose title changes.
//   keyvane-test-window APP_ID TITLE [LATER_TITLE]
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 200, kHeight = 150;

struct Window {
    const char* laterTitle = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    wl_buffer* buffer = nullptr;
};

void OnPing(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener kShellListener = {OnPing};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* w = static_cast<Window*>(data);
    if (!std::strcmp(interface, wl_compositor_interface.name))
        w->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        w->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (!std::strcmp(interface, xdg_wm_base_interface.name)) {
        w->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(w->shell, &kShellListener, w);
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Every configure is acknowledged with the same grey picture attached.
void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* w = static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    wl_surface_attach(w->surface, w->buffer, 0, 0);
    wl_surface_commit(w->surface);
}
const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t, int32_t, wl_array* states) {
    auto* w = static_cast<Window*>(data);
    const size_t count = states->size / sizeof(uint32_t);
    for (size_t i = 0; i < count && w->laterTitle; ++i) {
        uint32_t state = 0;
        std::memcpy(&state, static_cast<const char*>(states->data) + i * sizeof state, sizeof state);
        if (state != XDG_TOPLEVEL_STATE_ACTIVATED) continue;
        xdg_toplevel_set_title(w->toplevel, w->laterTitle);  // sent with the surface's next commit
        w->laterTitle = nullptr;
    }
}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Events of later versions than the one bound: never sent.
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

wl_buffer* GreyBuffer(wl_shm* shm) {
    const int stride = kWidth * 4, size = stride * kHeight;
    const int fd = memfd_create("keyvane-test-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    std::memset(pixels, 0x80, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: keyvane-test-window APP_ID TITLE [LATER_TITLE]\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "keyvane-test-window: no Wayland display\n");
        return 1;
    }
    Window w;
    if (argc == 4) w.laterTitle = argv[3];
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistryListener, &w);
    wl_display_roundtrip(display);
    if (!w.compositor || !w.shm || !w.shell) {
        std::fprintf(stderr, "keyvane-test-window: the compositor lacks wl_compositor, wl_shm or xdg_wm_base\n");
        return 1;
    }
    w.buffer = GreyBuffer(w.shm);
    w.surface = wl_compositor_create_surface(w.compositor);
    xdg_surface* surface = xdg_wm_base_get_xdg_surface(w.shell, w.surface);
    xdg_surface_add_listener(surface, &kSurfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(surface);
    xdg_toplevel_add_listener(w.toplevel, &kToplevelListener, &w);
    xdg_toplevel_set_app_id(w.toplevel, argv[1]);
    xdg_toplevel_set_title(w.toplevel, argv[2]);
    // The first commit carries no picture: the compositor answers it with the first configure.
    wl_surface_commit(w.surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
