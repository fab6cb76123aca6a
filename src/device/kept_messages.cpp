/*
 * Maps the outcome of a profile switch or a lighting write to message keys, and passes these to
 * ShowTopmostMessages.
 */
#include "device/kept_messages.h"

#include "device/upload.h"
#include "model/upload_messages.h"

namespace keyvane {

std::vector<std::string_view> ProfileSwitchMessageKeys(const ProfileSwitchOutcome& outcome) {
    if (outcome.status == ProfileSwitchStatus::NotKept) return {"EXTRA_PROFILE_NOT_KEPT"};
    return {};
}

void ShowProfileSwitchMessages(UiBridge& ui, const ProfileSwitchOutcome& outcome) {
    ShowTopmostMessages(ui, ProfileSwitchMessageKeys(outcome));
}

std::vector<std::string_view> LightingMessageKeys(int result) {
    // Every other result, failures included, gives an empty list, so no key is handed on.
    if (result == ResultNotKept) return {"EXTRA_LIGHTING_NOT_KEPT"};
    return {};
}

void ShowLightingMessages(UiBridge& ui, int result) { ShowTopmostMessages(ui, LightingMessageKeys(result)); }

}  // namespace keyvane
