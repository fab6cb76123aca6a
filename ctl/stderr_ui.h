#pragma once
// The core's way to the screens, for a program without screens: message boxes are printed to
// standard error and answered OK (Yes/No boxes: their default); window messages go nowhere.
#include "platform/ui_bridge.h"

namespace keyvane::ctl {

class StderrUi : public NullUiBridge {
public:
    int messageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) override;
};

}  // namespace keyvane::ctl
