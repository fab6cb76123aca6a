#include "ui/message_box.h"

namespace keyvane {

int ShowMessageBox(const std::string& text, MessageBoxStyle style, const std::string& caption) {
    return Ui().messageBox(text, caption, style);
}

}  // namespace keyvane
