#pragma once
// The hand-off of a firmware update: the keyboard is sent to its boot loader and the updater
// program the user chose is started to write the firmware. The program takes no further part:
// it neither waits for the updater nor sends the keyboard anything more.
#include <filesystem>

namespace keyvane {

// The updater the user chose; process-wide, empty at start, cleared by every start attempt
// and by Cancel.
std::filesystem::path& UpdaterPath();

enum class UpdateStart {
    Started,       // boot mode entered and the updater runs; the path is cleared
    NoUpdater,     // the path is not an executable regular file; nothing sent
    NoBootMode,    // the keyboard did not take the boot-mode command; nothing started
    CannotStart,   // boot mode entered, but the updater could not be started; the path is cleared
};

// Checks the updater path, sends the boot-mode command (its result must be exactly 1) and
// starts the updater detached with no arguments.
UpdateStart StartFirmwareUpdate();

}  // namespace keyvane
