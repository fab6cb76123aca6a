#include "device/kept_messages.h"

#include "device/upload.h"
#include "model/lang_text.h"

namespace keyvane {

namespace {

void ShowTopmost(UiBridge& ui, const std::vector<std::string_view>& keys) {
    MessageBoxStyle style;
    style.topmost = true;
    for (std::string_view key : keys) ui.messageBox(LangText(key, CurrentLanguageIndex()), "", style);
}

}  // namespace

std::vector<std::string_view> ProfileSwitchMessageKeys(const ProfileSwitchOutcome& outcome) {
    if (outcome.status == ProfileSwitchStatus::NotKept) return {"EXTRA_PROFILE_NOT_KEPT"};
    return {};
}

void ShowProfileSwitchMessages(UiBridge& ui, const ProfileSwitchOutcome& outcome) {
    ShowTopmost(ui, ProfileSwitchMessageKeys(outcome));
}

std::vector<std::string_view> LightingMessageKeys(int result) {
    if (result == ResultNotKept) return {"EXTRA_LIGHTING_NOT_KEPT"};
    return {};
}

void ShowLightingMessages(UiBridge& ui, int result) { ShowTopmost(ui, LightingMessageKeys(result)); }

}  // namespace keyvane
