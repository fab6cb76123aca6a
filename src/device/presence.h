#pragma once
// Whether a keyboard is attached, and the connection sequence that runs on every change of the
// set of attached keyboards: on arrival it reads the keyboard's default key actions and device
// information and has the main window load the keyboard's configuration; on removal it closes
// the secondary dialogs and hides the window. It keeps the tray icon in step and opens the main
// window once after the first arrival.
namespace keyvane {

// Number of keyboards present on the command interface (0 when the library is not bound).
int DeviceCount();

// Runs the connection sequence for count on a thread of its own. Runs start in the order of
// the calls and run one after another, so each sees the state the previous one left.
void StartConnectionSequence(int count);

// What an arrival reads from the keyboard: its default key actions (kept when the read fails,
// which "MAIN_DEFAULT_MATRIX_PROMPT" reports) and its macro capacity.
void ReadKeyboardBasics();

// The connection sequence itself, on the calling thread.
void RunConnectionSequence(int count);

// Waits for every connection sequence started so far.
void WaitForConnectionSequences();
// Stops waiting runs (their wait for the main dialog and for their turn) and waits for them.
void StopConnectionSequences();

// Poll period of the wait for the main dialog's initialised flag.
inline constexpr int kInitialisedPollMs = 50;

}  // namespace keyvane
