/*
 * Maps an upload's outcome to language keys, then shows the text for each key in its own message
 * box, in the order the keys were added.
 */
#include "model/upload_messages.h"

#include "model/lang_text.h"

namespace keyvane {

std::vector<std::string_view> UploadMessageKeys(const UploadOutcome& outcome) {
    std::vector<std::string_view> keys;
    if (outcome.status == UploadStatus::CapacityUnknown) keys.push_back("EXTRA_KEYBOARD_NO_ANSWER");
    if (outcome.status == UploadStatus::MacrosTooLong) keys.push_back("EXTRA_MACRO_TOO_LONG");
    // Said after the upload, whether or not it went through.
    if (outcome.namesLeftOut) keys.push_back("EXTRA_PROFILE_SPACE_TIGHT");
    // A status has one value, so at most two keys come out: NotKept with namesLeftOut set gives
    // the space message first, then this one.
    if (outcome.status == UploadStatus::NotKept) keys.push_back("EXTRA_CONFIG_NOT_KEPT");
    return keys;
}

void ShowTopmostMessages(UiBridge& ui, const std::vector<std::string_view>& keys) {
    MessageBoxStyle style;
    style.topmost = true;
    for (std::string_view key : keys) ui.messageBox(LangText(key, CurrentLanguageIndex()), "", style);
}

void ShowUploadMessages(UiBridge& ui, const UploadOutcome& outcome) { ShowTopmostMessages(ui, UploadMessageKeys(outcome)); }

}  // namespace keyvane
