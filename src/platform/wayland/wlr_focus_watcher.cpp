#include "platform/wayland/wlr_focus_watcher.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <list>

#include "platform/text_encoding.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace keyvane {

namespace {

// A compositor that takes longer than this to answer at the start of a connection (it may be
// still starting, having just made its socket) is given up on; the program's event loop waits
// for the answer meanwhile.
constexpr int kAnswerTimeoutMs = 5000;

void OnSyncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
constexpr wl_callback_listener kSyncListener = {OnSyncDone};

// wl_display_roundtrip with a time limit: the requests sent so far are answered, and the events
// the answers bring handled. False when the connection fails or no answer comes in time.
bool RoundTrip(wl_display* display, int timeoutMs) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, &done);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ok = true;
    while (ok && !done) {
        if (wl_display_prepare_read(display) != 0) {
            ok = wl_display_dispatch_pending(display) >= 0;
            continue;
        }
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display);
            ok = false;
        } else {
            ok = wl_display_read_events(display) >= 0 && wl_display_dispatch_pending(display) >= 0;
        }
    }
    wl_callback_destroy(sync);
    return ok;
}

// Version 3 is what this watcher knows (it adds the parent event); a compositor offering less is
// spoken to at its own version.
constexpr uint32_t kManagerVersion = 3;

// One toplevel window as the compositor last described it. Title, app id and state arrive one by
// one and take effect together at "done".
class WlrFocusWatcher;
struct Toplevel {
    WlrFocusWatcher* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title, appId, pendingTitle, pendingAppId;
    bool activated = false, pendingActivated = false;
    uint64_t activatedAt = 0;  // when it last became activated, in done events counted
};

class WlrFocusWatcher : public FocusWatcher {
public:
    WlrFocusWatcher(wl_display* display, std::string name) : display_(display), name_(std::move(name)) {}
    ~WlrFocusWatcher() override {
        for (Toplevel& t : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
        if (manager_) {
            zwlr_foreign_toplevel_manager_v1_stop(manager_);
            zwlr_foreign_toplevel_manager_v1_destroy(manager_);
        }
        if (registry_) wl_registry_destroy(registry_);
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }

    // Binds the manager and waits for the windows the compositor lists at once; false (with the
    // reason) when the compositor does not offer the protocol or goes away meanwhile.
    bool start(FocusWatchProblem* why) {
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &kRegistryListener, this);
        // One round trip for the globals, one for the toplevel list the bind brings.
        if (!RoundTrip(display_, kAnswerTimeoutMs)) return fail(why, FocusWatchFailure::CompositorSilent);
        if (!manager_) return fail(why, FocusWatchFailure::NoWindowList);
        if (!RoundTrip(display_, kAnswerTimeoutMs)) return fail(why, FocusWatchFailure::CompositorSilent);
        return true;
    }

    FocusWatchSource source() const override { return {FocusWatchKind::Wlroots, name_}; }
    int fd() const override { return gone_ ? -1 : wl_display_get_fd(display_); }

    bool dispatch() override {
        if (gone_) return false;
        // Reads what the socket holds without waiting, then runs the handlers of all of it.
        while (wl_display_prepare_read(display_) != 0)
            if (wl_display_dispatch_pending(display_) < 0) return lost();
        wl_display_flush(display_);
        pollfd p{wl_display_get_fd(display_), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            if (wl_display_read_events(display_) < 0) return lost();
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0 || finished_) return lost();
        report();
        return true;
    }

private:
    bool fail(FocusWatchProblem* why, FocusWatchFailure failure) {
        if (why) *why = {failure, name_};
        return false;
    }
    bool lost() {
        gone_ = true;
        return false;
    }

    // The activated window (the one activated last, should a compositor with several seats
    // activate more than one); none when no window is.
    void report() {
        const Toplevel* front = nullptr;
        for (const Toplevel& t : toplevels_)
            if (t.activated && (!front || t.activatedAt > front->activatedAt)) front = &t;
        FocusedWindow w;
        if (front) {
            w.appId = front->appId;
            w.title = front->title;
        }
        if (reported_ && w == last_) return;
        reported_ = true;
        last_ = w;
        if (onFocus) onFocus(w);
    }

    static Toplevel& Of(void* data) { return *static_cast<Toplevel*>(data); }

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* self = static_cast<WlrFocusWatcher*>(data);
        if (self->manager_ || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) return;
        self->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(self->manager_, &kManagerListener, self);
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

    static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WlrFocusWatcher*>(data);
        Toplevel& t = self->toplevels_.emplace_back();
        t.owner = self;
        t.handle = handle;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, &t);
    }
    static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
        static_cast<WlrFocusWatcher*>(data)->finished_ = true;
    }

    static void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        Of(data).pendingTitle = CleanUtf8(title ? title : "");
    }
    static void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        Of(data).pendingAppId = CleanUtf8(appId ? appId : "");
    }
    static void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        // An array of 32-bit values; a trailing part of one is not a value.
        bool activated = false;
        const size_t count = states ? states->size / sizeof(uint32_t) : 0;
        for (size_t i = 0; i < count; ++i) {
            uint32_t state = 0;
            std::memcpy(&state, static_cast<const char*>(states->data) + i * sizeof state, sizeof state);
            if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) activated = true;
        }
        Of(data).pendingActivated = activated;
    }
    static void OnDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
        Toplevel& t = Of(data);
        if (t.pendingActivated && !t.activated) t.activatedAt = ++t.owner->doneCount_;
        t.title = t.pendingTitle;
        t.appId = t.pendingAppId;
        t.activated = t.pendingActivated;
    }
    static void OnClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        WlrFocusWatcher* self = Of(data).owner;
        self->toplevels_.remove_if([&](const Toplevel& t) { return t.handle == handle; });
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    static constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {OnToplevel, OnFinished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
        OnTitle, OnAppId, OnOutput, OnOutput, OnState, OnDone, OnClosed, OnParent};

    wl_display* display_;
    std::string name_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::list<Toplevel> toplevels_;  // a list: the handlers hold pointers to its elements
    uint64_t doneCount_ = 0;
    FocusedWindow last_;
    bool reported_ = false;
    bool finished_ = false;
    bool gone_ = false;
};

}  // namespace

std::unique_ptr<FocusWatcher> OpenWlrFocusWatcher(const char* display, FocusWatchProblem* why) {
    const char* name = display ? display : std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        if (why) *why = {FocusWatchFailure::NoWaylandDisplay, {}};
        return nullptr;
    }
    wl_display* connection = wl_display_connect(name);
    if (!connection) {
        if (why) *why = {FocusWatchFailure::WaylandUnreachable, name};
        return nullptr;
    }
    auto watcher = std::make_unique<WlrFocusWatcher>(connection, name);
    if (!watcher->start(why)) return nullptr;
    return watcher;
}

}  // namespace keyvane
