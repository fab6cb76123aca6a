#include "device/firmware_update.h"

#include "device/command_set.h"
#include "platform/program_start.h"

namespace keyvane {

std::filesystem::path& UpdaterPath() {
    static std::filesystem::path path;
    return path;
}

UpdateStart StartFirmwareUpdate() {
    // Anything but a program we may run is refused before the keyboard is touched: a keyboard
    // in its boot loader with no updater to write it is of no use to the user.
    if (!IsExecutableFile(UpdaterPath())) return UpdateStart::NoUpdater;
    if (EnterBootMode() != 1) return UpdateStart::NoBootMode;
    const std::filesystem::path updater = UpdaterPath();
    UpdaterPath().clear();
    return StartDetached(updater) == 1 ? UpdateStart::Started : UpdateStart::CannotStart;
}

}  // namespace keyvane
