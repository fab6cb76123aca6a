// A keyboard that is plugged in but cannot be opened (no access to its hidraw node): Open and the
// tray tooltip name the fix, and the tooltip changes once the access is fixed.
#include <QTest>
#include <filesystem>

#include "app/tray_icon.h"
#include "device/device_state.h"
#include "main_window_shell_fixture.h"
#include "model/lang_text.h"
#include "support/temp_folder.h"

namespace keyvane::test {
namespace {

// A system tree with the keyboard's hidraw node, which nobody may open.
std::filesystem::path SystemWithUnopenableKeyboard(const TempFolder& home) {
    const std::filesystem::path root = home.path() / "system";
    std::filesystem::create_directories(root / "sys/class/hidraw/hidraw0/device");
    WriteBytes(root / "sys/class/hidraw/hidraw0/device/uevent", "HID_ID=0003:00000C45:0000766C\n");
    std::filesystem::create_directories(root / "dev/hidraw0");  // a folder: open() refuses it
    return root;
}

TEST_F(MainWindowShellTest, OpenNamesTheFixForAKeyboardThatCannotBeOpened) {
    Device().connectedCount = 0;
    dlg->hide();
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), LangText("MAIN_NO_DEVICE_PROMPT", CurrentLanguageIndex()));

    const std::filesystem::path root = SystemWithUnopenableKeyboard(home);
    ScopedEnv systemRoot{"KEYVANE_SYSTEM_ROOT", root.string()};
    ScopedEnv backends{"USBGATE_BACKENDS", std::nullopt};
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    EXPECT_NE(boxes.back().find("udevadm"), std::string::npos) << boxes.back();
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowShellTest, TheTrayTooltipNamesTheFixWhileTheKeyboardCannotBeOpened) {
    auto tip = [this] { return dlg->trayIcon()->toolTip().toStdString(); };
    const std::filesystem::path root = SystemWithUnopenableKeyboard(home);
    ScopedEnv systemRoot{"KEYVANE_SYSTEM_ROOT", root.string()};
    ScopedEnv backends{"USBGATE_BACKENDS", std::nullopt};
    StoreLanguageId(1033);
    dlg->handleMessage(MSG_INIT, CODE_INIT, 0);
    EXPECT_EQ(tip(), LangText("IDS_TrayTip_NoAccess", 0));

    StoreLanguageId(1045);
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 1);
    EXPECT_EQ(tip(), LangText("IDS_TrayTip_NoAccess", 1));
    dlg->SetTrayIcon(ICON_CONNECTED);
    EXPECT_EQ(tip(), LangText("KEYBOARD_TRAY_DESC", 1)) << "a connected keyboard is reachable";
    dlg->SetTrayIcon(ICON_NO_KEYBOARD);
    EXPECT_EQ(tip(), LangText("IDS_TrayTip_NoAccess", 1));

    // Plugged in again with the access fixed: a node that opens appears in the device folder.
    std::filesystem::remove(root / "dev/hidraw0");
    std::filesystem::create_symlink("/dev/null", root / "dev/hidraw0");  // a character device that opens
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip() == LangText("KEYBOARD_TRAY_DESC", 1); }, 5000))
        << "looked at again when the device nodes change: " << tip();
}

}  // namespace
}  // namespace keyvane::test
