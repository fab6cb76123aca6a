#include "ui/message_box.h"

#include "model/upload_messages.h"

namespace keyvane {

int ShowMessageBox(const std::string& text, MessageBoxStyle style, const std::string& caption) {
    return Ui().messageBox(text, caption, style);
}

void ShowTopmostMessages(const std::vector<std::string_view>& keys) { ShowTopmostMessages(Ui(), keys); }

}  // namespace keyvane
