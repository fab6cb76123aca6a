#pragma once
// Apply: the working configuration written to the profile cache file and to the keyboard.
namespace keyvane {

struct ApplyResult {
    int save = 0;    // SaveCurrentProfile: 1 written, 0 not (no cache file yet, write failed)
    int upload = 0;  // CommitSnapshot: 1 written, 0 or a negative device code otherwise
    // Only a written file and a complete upload count; a negative upload result is a failure.
    bool ok() const { return save == 1 && upload == 1; }
};

// Under workingLock: saves the profile cache file, then uploads the snapshot (the active
// profile's key action table, or all three, and the macros).
ApplyResult ApplyWorkingConfig(bool allProfiles = false);

}  // namespace keyvane
