#include "keyboard_session.h"

#include "ctl_command.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/usbgate_binding.h"
#include "model/lang_text.h"
#include "platform/paths.h"

namespace keyvane::ctl {

KeyboardSession::KeyboardSession() {
    if (!lock_.held() || BindUsbGate() != BindResult::Bound) return;
    bound_ = true;
    // The keyboard present now is the one this command works with; the device-set change the
    // library reports for it needs no connection sequence.
    Device().connectedCount = DeviceCount();
    Device().suppressAutoShow = 1;
    StartDeviceLink();
    if (Device().connectedCount > 0) ReadKeyboardBasics();
}

KeyboardSession::~KeyboardSession() {
    if (bound_) StopDeviceLink();
}

std::optional<int> KeyboardSession::unreachable() const {
    if (!lock_.held()) return Fail(kExitFailed, std::string(lock_.errorText()) + " (--no-wait)");
    if (!bound_) return Fail(kExitFailed, "cannot load libUsbGate.so from " + ProgramFolder().string());
    if (Device().connectedCount == 0) return Fail(kExitFailed, LangText("MAIN_NO_DEVICE_PROMPT", CurrentLanguageIndex()));
    return std::nullopt;
}

}  // namespace keyvane::ctl
