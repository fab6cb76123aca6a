#pragma once
// What an X11 window says of itself, read with xcb: its WM_CLASS (instance and class), its title
// (_NET_WM_NAME, else WM_NAME) and the process that owns it (_NET_WM_PID). Shared by the focus
// watcher and the window picker, with the connection to the display both open.
#include <xcb/xcb.h>

#include <string>

#include "platform/focus_watcher.h"

namespace keyvane {

// A connection to display (nullptr: $DISPLAY), the root window of its screen in *root and the
// display's name in *name; nullptr, with the reason in why, when the display cannot be had.
xcb_connection_t* ConnectX11Display(const char* display, xcb_window_t* root, std::string* name,
                                    FocusWatchProblem* why);

xcb_atom_t InternX11Atom(xcb_connection_t* c, const char* name);

struct X11WindowAtoms {
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
};
X11WindowAtoms InternX11WindowAtoms(xcb_connection_t* c);

// Class, instance, title and process of window (empty where it names none, or has gone), in one
// round trip. Texts come out as valid UTF-8 whatever bytes the window set.
FocusedWindow DescribeX11Window(xcb_connection_t* c, xcb_window_t window, const X11WindowAtoms& atoms);

}  // namespace keyvane
