// The firmware update dialog's messages: the language file's texts, and the dialog's own texts
// where a language file lacks the key.
#include "model/update_messages.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace keyvane {
namespace {

TEST(UpdateMessagesTest, KeysOfTheLanguageFileAndBuiltInTextsWhereOneIsMissing) {
    test::TempFolder program;
    test::ScopedEnv programDir{"KEYVANE_PROGRAM_DIR", program.path().string()};
    test::WriteBytes(program / "Lang0409.ini", "[TEXT]\nUPDATE_MSG_BACKUP_DONE=Saved.\nUPDATE_MSG_NO_BOOT_MODE=\n");
    const struct {
        UpdateMessage message;
        const char* expected;
    } cases[] = {
        {UpdateMessage::BackupDone, "Saved."},
        // Missing, or present but empty: the built-in text, trailing blank and all.
        {UpdateMessage::ChooseUpdater, "请选择正确的更新文件! "},
        {UpdateMessage::NoBootMode, "无法进入Boot模式! "},
        {UpdateMessage::CannotStart, "无法执行更新文件! "},
        {UpdateMessage::BackupFailed, "备份失败,请重新备份!"},
    };
    for (const auto& c : cases) EXPECT_EQ(UpdateMessageText(c.message, 0), c.expected) << c.expected;
    // No Polish file at all.
    EXPECT_EQ(UpdateMessageText(UpdateMessage::BackupDone, 1), "备份成功!");
}

}  // namespace
}  // namespace keyvane
