#include "model/update_messages.h"

#include "model/lang_text.h"

namespace keyvane {

namespace {

struct MessageText {
    const char* key;
    const char* builtIn;
};

// Indexed by UpdateMessage. The built-in texts are the dialog's own, trailing blanks included.
constexpr MessageText kTexts[] = {
    {"UPDATE_MSG_CHOOSE_UPDATER", "请选择正确的更新文件! "},
    {"UPDATE_MSG_NO_BOOT_MODE", "无法进入Boot模式! "},
    {"UPDATE_MSG_CANNOT_START", "无法执行更新文件! "},
    {"UPDATE_MSG_BACKUP_DONE", "备份成功!"},
    {"UPDATE_MSG_BACKUP_FAILED", "备份失败,请重新备份!"},
};

}  // namespace

std::string UpdateMessageText(UpdateMessage message, int languageIndex) {
    const MessageText& text = kTexts[static_cast<int>(message)];
    std::string found = LangText(text.key, languageIndex);
    if (found == "#Error" || found.empty()) return text.builtIn;
    return found;
}

}  // namespace keyvane
