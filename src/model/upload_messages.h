#pragma once
// What the user is told about an upload of the configuration (Apply, Restore), from its outcome.
#include <string_view>
#include <vector>

#include "model/uploader.h"
#include "platform/ui_bridge.h"

namespace keyvane {

// The language keys of the messages an upload gives, in the order they are shown, each in a
// topmost box with an OK button: the keyboard did not tell its macro capacity, the macros do not
// fit, the names were left out, the keyboard did not keep what was written. Other failures are
// told by the Apply button that stays enabled.
std::vector<std::string_view> UploadMessageKeys(const UploadOutcome& outcome);

// Shows the texts of keys through ui, in the language in force, each in a topmost box with an
// OK button: how every outcome's messages are told.
void ShowTopmostMessages(UiBridge& ui, const std::vector<std::string_view>& keys);

// Shows an upload's messages through ui in the language in force. The caller holds neither configuration lock:
// a box waits for the user while the connection sequence and the editors may need the locks.
void ShowUploadMessages(UiBridge& ui, const UploadOutcome& outcome);

}  // namespace keyvane
