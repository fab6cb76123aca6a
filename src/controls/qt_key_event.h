#pragma once
// Feeds the key-event layer from Qt: a QKeyEvent's native scan code, native virtual key (the
// keysym), release, auto-repeat flag and time stamp become a NativeKeyEvent.
#include "platform/key_event.h"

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

// Hands the press of a key that arrived through grabber's keyboard grab to the desktop, as if
// there had been no grab: the grab is let go, and the key is released, pressed and released
// again through the X server's test extension (a press of a key that is still down would count
// as a repeat, which no desktop shortcut answers; the user's own release may come before or
// after, and either way the key ends up released). The caller takes the grab back. The replayed
// press comes to grabber's window itself when nothing else wants the key. False, and nothing
// done, without X11 or the extension.
bool HandKeyToDesktop(QWidget* grabber, unsigned keycode);

}  // namespace keyvane
