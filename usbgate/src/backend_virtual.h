#pragma once
#include <filesystem>
#include <memory>

#include "backend.h"

namespace usbgate {

// Folder of the virtual keyboards' sockets: $USBGATE_VIRTUAL_DIR, else
// $XDG_RUNTIME_DIR/keyvane-vkbd (with the same /tmp fallback as the program's runtime folder).
std::filesystem::path VirtualKeyboardFolder();

// keyvane-vkbd processes, each offering the keyboard's three interfaces over one socket.
std::unique_ptr<Backend> MakeVirtualBackend();

}  // namespace usbgate
