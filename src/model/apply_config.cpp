/*
 * Holds workingLock across save and upload, keeping other holders' edits out between them.
 */
#include "model/apply_config.h"

#include <mutex>

#include "model/profile_store.h"
#include "model/working_config.h"

namespace keyvane {

ApplyResult ApplyWorkingConfig(bool allProfiles) {
    std::lock_guard lock(workingLock);
    ApplyResult result;
    result.save = SaveCurrentProfile(false);
    // Runs even after a failed save.
    result.upload = CommitSnapshot(allProfiles);
    return result;
}

}  // namespace keyvane
