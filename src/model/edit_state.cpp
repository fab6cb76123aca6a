/*
 * Holds the one EditState that all Edits() callers share.
 */
#include "model/edit_state.h"

namespace keyvane {

namespace {
EditState edits;
}  // namespace

EditState& Edits() { return edits; }

void ResetEditState() {
    // Separate atomic stores: a concurrent reader may see only some fields reset.
    edits.unsavedChanges = false;
    edits.colourMode = 0;
    edits.compositeOpenCount = 0;
    edits.profileManagerOpenCount = 0;
    edits.profileManagerApplyEnabled = 0;
    edits.appProfilesOpenCount = 0;
}

}  // namespace keyvane
