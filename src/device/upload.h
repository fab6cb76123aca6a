#pragma once
// Writes the upload snapshot to the keyboard: the macro memory always, and the key action table
// of the keyboard's active profile or of all three profiles.
namespace keyvane {

// The upload was written but what the keyboard reads back differs from what was sent: the
// keyboard did not keep the configuration. Callers treat it as a failure with its own message.
inline constexpr int ResultNotKept = -301;

// Writes, then reads back what was written and compares. 1 when the macro memory and every key
// action table were written and read back unchanged; ResultNotKept (with a message) when what
// the keyboard reads back differs; 0 otherwise (macros too large for the keyboard, no snapshot,
// active profile unknown, the keyboard did not open a session or did not answer, or a write
// or read failed). Called by CommitSnapshot with workingLock and snapshotLock held.
int UploadConfiguration(bool allProfiles);

// Makes UploadConfiguration the upload that CommitSnapshot calls.
void InstallUpload();

}  // namespace keyvane
