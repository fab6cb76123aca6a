#pragma once
// What the user is told when the keyboard answered a profile switch or a lighting change but reads
// back something else. The device code that writes and reads back holds the keyboard lock, which
// other programs wait on, so it shows nothing: its caller tells the outcome once it has returned.
#include <string_view>
#include <vector>

#include "device/active_profile.h"
#include "platform/ui_bridge.h"

namespace keyvane {

// The language keys of the messages, in the order they are shown, each in a topmost box with an
// OK button: the keyboard did not keep the switch. Other failures are told by the profile buttons,
// which stay as they were.
std::vector<std::string_view> ProfileSwitchMessageKeys(const ProfileSwitchOutcome& outcome);
void ShowProfileSwitchMessages(UiBridge& ui, const ProfileSwitchOutcome& outcome);

// The same for the result of a lighting write (LightingModel, device/lighting_model.h): the
// keyboard did not keep the change (ResultNotKept).
std::vector<std::string_view> LightingMessageKeys(int result);
void ShowLightingMessages(UiBridge& ui, int result);

}  // namespace keyvane
