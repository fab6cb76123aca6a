#pragma once
// The screens' message boxes. They go where the core's go (the application's bridge), so that
// one place shows them, answers them in scripted runs and lets tests answer them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_bridge.h"

namespace keyvane {

// Shows text (under caption, when one is given) and returns IDOK, IDYES, IDNO or (YesNoCancel
// boxes) IDCANCEL.
int ShowMessageBox(const std::string& text, MessageBoxStyle style = {}, const std::string& caption = {});

// Shows the texts of the language keys an outcome gives (UploadMessageKeys and the like), each in
// a topmost box with an OK button.
void ShowTopmostMessages(const std::vector<std::string_view>& keys);

}  // namespace keyvane
