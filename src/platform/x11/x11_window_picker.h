#pragma once
// Picking a window with the mouse on an X display: the pointer is grabbed on the root window with
// a crosshair cursor (and the keyboard, for Escape), and the next left click names the window
// under the pointer. A reparenting window manager puts each program's window into a frame of its
// own; the program's window is the one in the frame that carries WM_STATE (without a window
// manager, the top-level window itself). Escape or the right button cancels. Event-driven as the
// focus watchers are: the host waits on fd() and calls dispatch().
#include <memory>
#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

class X11WindowPicker {
public:
    enum class State { Picking, Picked, Cancelled };

    virtual ~X11WindowPicker() = default;
    // Readable when dispatch() has news; -1 once the display has gone away.
    virtual int fd() const = 0;
    // Reads what the server sent; Picked once a window was clicked (picked() names it), Cancelled
    // after Escape, the right button or the loss of the display. The grab ends with either.
    virtual State dispatch() = 0;
    virtual const FocusedWindow& picked() const = 0;
};

// Grabs the pointer of display (nullptr: $DISPLAY) for a pick; nullptr, with the reason in why,
// when the display cannot be opened or another program holds the pointer. The grab ends when the
// picker is destroyed.
std::unique_ptr<X11WindowPicker> StartX11WindowPick(const char* display, FocusWatchProblem* why = nullptr);

}  // namespace keyvane
