#pragma once
// What the files of the device link share among themselves: the link's start, stop and callback
// (device_link.cpp) and the exchanges on the command interface (transport.cpp, which binds the
// exchange engine to the library). The rest of the program uses transport.h.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace keyvane {

// Set while the device link is stopped (StopDeviceLink until the next StartDeviceLink): no
// answer or event can come any more.
const std::atomic<bool>& DeviceLinkStopping();

// Counts a removal of the keyboard or a stop of the link: every waiting exchange gives up, and
// every owed send is forgotten (a keyboard that went away owes nothing).
void InterruptExchanges();

// A report of the command interface, on the library's thread: the answer an exchange may take.
void StoreAnswer(const uint8_t* data, size_t length);

// Closes the answer slot and forgets every owed send, for a fresh start of the link.
void ResetExchanges();

}  // namespace keyvane
