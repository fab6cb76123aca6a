#pragma once
// Writes the upload snapshot to the keyboard: the macro memory always, and the key action table
// of the keyboard's active profile or of all three profiles.
#include "model/uploader.h"

namespace keyvane {

// The upload was written but what the keyboard reads back differs from what was sent: the
// keyboard did not keep the configuration. Callers treat it as a failure with its own message.
inline constexpr int ResultNotKept = -301;

// Checks that the macros fit the keyboard (names are left out first), then, in one turn on the
// keyboard, opens a session, writes the macro memory and the key action tables, closes the
// session and reads everything back. Written when the keyboard holds what was sent; NotKept
// when it reads back something else; otherwise what stopped it (UploadStatus). Shows nothing:
// it runs with workingLock and snapshotLock held.
UploadOutcome UploadConfiguration(const UploadSnapshot& snapshot, bool allProfiles);

// The keyboard's own upload, UploadConfiguration as an Uploader: the one the program's start
// code sets for Apply and Restore (SetUploader, device/apply_config.h).
class KeyboardUpload final : public Uploader {
public:
    UploadOutcome Upload(const UploadSnapshot& snapshot, bool allProfiles) override {
        return UploadConfiguration(snapshot, allProfiles);
    }
};
Uploader& KeyboardUploader();

// The integer result of an upload for callers that speak in results: 1 written, ResultNotKept,
// or 0.
int UploadResult(const UploadOutcome& outcome);

}  // namespace keyvane
