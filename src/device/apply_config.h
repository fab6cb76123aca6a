#pragma once
// Apply: the working configuration written to the profile cache file and, through the uploader
// the program's start code set, to the keyboard.
#include "model/uploader.h"

namespace keyvane {

struct ApplyOutcome {
    int save = 0;  // SaveCurrentProfile: 1 written, 0 not (no cache file yet, write failed)
    UploadOutcome upload;
    // Only a written file and a complete upload count.
    bool ok() const { return save == 1 && upload.written(); }
};

// The uploader that Apply and Restore write the keyboard with. The program's start code sets the
// keyboard's own (KeyboardUploader(), device/upload.h): CKeyvaneApp::startSequence for the tray program,
// the keyboard session of keyvane-ctl; tests set theirs. Until one is set (or after nullptr),
// nothing reaches a keyboard: every upload ends NothingToUpload.
void SetUploader(Uploader* uploader);
Uploader& CurrentUploader();

// Under workingLock: saves the working configuration to the profile cache file (only when that
// file exists) and uploads the snapshot (the active profile's key action table, or all three,
// and the macros). Shows nothing: the caller tells the user the outcome (ShowUploadMessages,
// model/upload_messages.h) once this has returned and the locks are free.
ApplyOutcome ApplyWorkingConfig(bool allProfiles = false);

}  // namespace keyvane
