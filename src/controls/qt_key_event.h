#pragma once
// Feeds the key-event layer from Qt: a QKeyEvent's native scan code, native virtual key (the
// keysym), release, auto-repeat flag and time stamp become a NativeKeyEvent.
#include "platform/key_event.h"

class QKeyEvent;

namespace keyvane {

NativeKeyEvent NativeKeyEventFromQt(const QKeyEvent& event);

// The translated key message of a Qt key event.
KeyMessage KeyMessageFromQt(const QKeyEvent& event);

}  // namespace keyvane
