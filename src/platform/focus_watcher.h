#pragma once
// Which window is in front, as the desktop tells it. A watcher is event-driven: it hands out a
// file descriptor that becomes readable when the desktop has news, and dispatch() reads the news
// and reports the focused window through onFocus. The host waits on the descriptor in its own
// event loop (the program with a socket notifier, a test with poll), so no watcher polls on a
// timer and none keeps a thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/focus_watch.h"

namespace keyvane {

// The focused window; empty strings where the window has none (or when no window has the focus).
struct FocusedWindow {
    std::string appId;     // Wayland app id, X11 WM_CLASS class part
    std::string instance;  // X11 WM_CLASS instance part; empty elsewhere
    std::string title;
    int pid = 0;  // the process that owns the window, as the window says; 0 when unknown
    bool operator==(const FocusedWindow&) const = default;
};

class FocusWatcher {
public:
    virtual ~FocusWatcher() = default;
    // Which watcher it is and on what display, for the screens to put into words.
    virtual FocusWatchSource source() const = 0;
    // The same in English, for the doctor and the log ("X11 (_NET_ACTIVE_WINDOW on :0)").
    virtual std::string description() const { return Describe(source()); }
    // Readable when dispatch() has news to read; -1 once the desktop has gone away.
    virtual int fd() const = 0;
    // Reads what the desktop sent and reports each change of the focused window (or of its class
    // or title); the first call reports the window in front then. False once the desktop has gone
    // away; the last report then stays in force.
    virtual bool dispatch() = 0;
    // During onFocus: when the desktop made the change reported, where the desktop says (an X
    // event's server time); nullopt where it does not. A host busy when the change came reads it
    // late, and the debounce counts from the change, not from the reading.
    virtual std::optional<std::chrono::steady_clock::time_point> changedAt() const { return std::nullopt; }

    std::function<void(const FocusedWindow&)> onFocus;
    // What happened to the connection, for the log ("lost ...", "back: ..."); may stay unset.
    std::function<void(const std::string&)> onStatus;
};

}  // namespace keyvane
