#include "keyboard_session.h"

#include "ctl_command.h"
#include "device/apply_config.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/upload.h"
#include "device/usbgate_binding.h"
#include "model/lang_text.h"
#include "platform/keyboard_access.h"
#include "platform/paths.h"

namespace keyvane::ctl {

KeyboardSession::KeyboardSession() {
    if (!lock_.held()) return;
    bind_ = BindUsbGate();
    if (bind_ != BindResult::Bound) return;
    bound_ = true;
    // The keyboard present now is the one this command works with; the device-set change the
    // library reports for it needs no connection sequence.
    Device().connectedCount = DeviceCount();
    Device().suppressAutoShow = 1;
    // Restore writes the keyboard through its own upload.
    SetUploader(&KeyboardUploader());
    StartDeviceLink();
    if (Device().connectedCount > 0) ReadKeyboardBasics();
}

KeyboardSession::~KeyboardSession() {
    if (bound_) StopDeviceLink();
}

std::optional<int> KeyboardSession::unreachable() const {
    if (!lock_.held()) return Fail(kExitFailed, std::string(lock_.errorText()) + " (--no-wait)");
    // A library that loaded but could not start names no file to blame: for a user who may not
    // open the keyboard, that is the reason to give.
    if (bind_ == BindResult::InitFailed)
        return Fail(kExitFailed, InspectKeyboardAccess().unreachable()
                                     ? "you may not open the keyboard (keyvane-ctl doctor tells how to fix it)"
                                     : "the keyboard library could not start");
    if (!bound_) return Fail(kExitFailed, "cannot load libUsbGate.so from " + ProgramFolder().string());
    if (Device().connectedCount == 0) return Fail(kExitFailed, LangText("MAIN_NO_DEVICE_PROMPT", CurrentLanguageIndex()));
    return std::nullopt;
}

}  // namespace keyvane::ctl
