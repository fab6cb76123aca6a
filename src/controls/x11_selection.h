#pragma once
// Whether a desktop service holds its X11 selection on the program's screen: the notification
// area ("_NET_SYSTEM_TRAY_S"), a compositing manager ("_NET_WM_CM_S"). Asked through Qt's own
// X connection; false off X11.
#include <string>

namespace keyvane {

// prefix is completed with the screen's number (":0.1" → 1, the first by default).
bool X11ScreenSelectionOwned(const std::string& prefix);

}  // namespace keyvane
