#pragma once
// The five messages of the firmware update dialog, in the language in force. Each has a key of
// its own in the language file; a file without the key shows the dialog's built-in text.
#include <string>

namespace keyvane {

enum class UpdateMessage {
    ChooseUpdater,  // the updater path is not a program that can be run
    NoBootMode,     // the keyboard did not go to its boot mode
    CannotStart,    // the updater could not be started
    BackupDone,
    BackupFailed,
};

std::string UpdateMessageText(UpdateMessage message, int languageIndex);

}  // namespace keyvane
