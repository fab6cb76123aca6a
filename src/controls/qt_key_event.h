#pragma once
// Feeds the key-event layer from Qt: a QKeyEvent's native scan code, native virtual key (the
// keysym), release, auto-repeat flag and time stamp become a NativeKeyEvent.
#include <cstdint>
#include <optional>

#include "model/key_event.h"

class QByteArray;
class QKeyEvent;
class QWidget;

namespace keyvane {

NativeKeyEvent NativeKeyEventFromQt(const QKeyEvent& event);

// The translated key message of a Qt key event.
KeyMessage KeyMessageFromQt(const QKeyEvent& event);

// Asks the X server to send a held key's repeats as presses only, without the release before
// each, which Qt cannot always tell from a real release (a KeyEventTracker then marks the repeats).
// For the program's whole connection, so the key capture and the recorder turn it on while they
// run and off afterwards. False where the platform is not X11 or the server lacks it.
bool SetDetectableAutoRepeat(bool on);

// The requests that replayed a key handed on to the desktop: every event the X server made
// while it carried them out carries a sequence number in this span, and no event made earlier
// or later does. Numbers are the low 32 bits and may wrap.
struct ReplaySpan {
    uint32_t first = 0;
    uint32_t last = 0;
    bool holds(uint32_t sequence) const { return sequence - first <= last - first; }
};

// Hands the press of a key that arrived through grabber's keyboard grab to the desktop, as if
// there had been no grab: the grab is let go, and the key is released, pressed and released
// again through the X server's test extension (a press of a key that is still down would count
// as a repeat, which no desktop shortcut answers; the user's own release may come before or
// after, and either way the key ends up released). The server carries out test-extension input
// at once, so the replayed press has gone where it goes before the caller takes the grab back:
// to a desktop client that grabbed the key, or, when nothing else wants it, to grabber's window
// itself, with a sequence number inside the span returned. Nothing, and nothing done, without
// X11 or the extension.
std::optional<ReplaySpan> HandKeyToDesktop(QWidget* grabber, unsigned keycode);

// A key press as the X server sent it: its keycode, server time and sequence number.
struct X11KeyPress {
    unsigned keycode = 0;
    uint32_t time = 0;
    uint32_t sequence = 0;
};

// The key press in a native event of Qt's X11 platform ("xcb_generic_event_t"); nothing for
// other events and platforms.
std::optional<X11KeyPress> X11KeyPressFrom(const QByteArray& eventType, const void* message);

}  // namespace keyvane
