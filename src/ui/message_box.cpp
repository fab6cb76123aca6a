#include "ui/message_box.h"

namespace keyvane {

int ShowMessageBox(const std::string& text, MessageBoxStyle style) { return Ui().messageBox(text, "", style); }

}  // namespace keyvane
