#pragma once
// What the program does on the keyboard's own events (keyboard_event_codes.h): toggles the
// G bank, refreshes the lighting, and lets the tray icon follow the keyboard's signalled state.
#include "usbgate/usbgate.h"

namespace keyvane {

// Handles one report of the consumer interface, on the library's thread; a report with another
// code, or too short to carry one, changes nothing.
void OnConsumerReport(const UsbGateReport* report);

// The tray icon workers, for the stop of the device link: wakes the ones waiting for their turn
// (they see the stop and end), waits for all of them, and forgets the turns of the ones that
// ended without theirs.
void WakeTrayIconWorkers();
void JoinTrayIconWorkers();
void ForgetTrayIconTurns();

}  // namespace keyvane
