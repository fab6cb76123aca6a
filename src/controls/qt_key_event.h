#pragma once
// Feeds the key-event layer from Qt: a QKeyEvent's native scan code, native virtual key (the
// keysym), release, auto-repeat flag and time stamp become a NativeKeyEvent.
#include "platform/key_event.h"

class QKeyEvent;

namespace keyvane {

NativeKeyEvent NativeKeyEventFromQt(const QKeyEvent& event);

// The translated key message of a Qt key event.
KeyMessage KeyMessageFromQt(const QKeyEvent& event);

// Asks the X server to send a held key's repeats as presses only, without the release before
// each, which Qt cannot always tell from a real release (a KeyEventTracker then marks the repeats).
// For the program's whole connection, so the key capture and the recorder turn it on while they
// run and off afterwards. False where the platform is not X11 or the server lacks it.
bool SetDetectableAutoRepeat(bool on);

}  // namespace keyvane
