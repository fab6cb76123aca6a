// The firmware update as a user makes it on a desktop: "keyvane /Update" opens the dialog in
// the running Keyvane, the updater is chosen in the file dialog, Update sends the virtual
// keyboard to its boot mode (it unplugs) and starts the updater, and the dialog closes.
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "desktop_session.h"

namespace keyvane::test {
namespace {

using UpdateFlow = DesktopSession;

TEST_F(UpdateFlow, UpdateFromOutsideThenAnUpdateAgainstTheVirtualKeyboard) {
    startNotificationArea();
    plugKeyboard();
    startKeyvane({"/Start"});
    ASSERT_TRUE(waitForLog("profile 0")) << log();

    const std::string title = languageText("UPDATE_CAPTION");
    EXPECT_EQ(ChildProcess({kProgramDir + "/keyvane", "/update"}, env()).wait(), 0);
    ASSERT_TRUE(waitForLog("update dialog")) << log();
    ASSERT_TRUE(WaitUntil([&] { return windowNamed(title).has_value(); })) << log();
    EXPECT_FALSE(mainWindow()) << "the main window stays in the tray";

    // A test updater that leaves a mark: its argument count and where it ran.
    const std::filesystem::path mark = root / "updater-ran";
    const std::filesystem::path updater = root / "updater.sh";
    std::ofstream(updater) << "#!/bin/sh\necho \"$# $(pwd)\" > '" << mark.string() << ".tmp'\nmv '" << mark.string()
                           << ".tmp' '" << mark.string() << "'\n";
    ::chmod(updater.c_str(), 0700);

    const size_t before = keyvaneWindows().size();
    ASSERT_TRUE(clickPlacement(*windowNamed(title), "Skins/UpdateDlg.ini", "CONTROL_OPENButton"));
    ASSERT_TRUE(WaitUntil([&] { return keyvaneWindows().size() > before; })) << "no file dialog";
    std::optional<DesktopWindow> files;
    for (const DesktopWindow& w : keyvaneWindows())
        if (w.name != title && w.width > 64) files = w;
    ASSERT_TRUE(files);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool({"windowfocus", "--sync", files->id});
    xdotool({"type", "--delay", "10", updater.string()});
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitForLog("update chosen " + updater.string())) << log();

    ASSERT_TRUE(WaitUntil([&] { return windowNamed(title).has_value(); }));
    ASSERT_TRUE(clickPlacement(*windowNamed(title), "Skins/UpdateDlg.ini", "CONTROL_UPButton"));
    ASSERT_TRUE(waitForLog("update started")) << log();
    // The keyboard went to its boot loader: the virtual keyboard unplugged itself.
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(root / "vkbd" / "vkbd0.sock"); }));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(mark); })) << "the updater did not run";
    std::string ran;
    std::getline(std::ifstream(mark), ran);
    EXPECT_EQ(ran, "0 " + (root / "data/Pellmark/Package").string())
        << "no arguments, run in the user's own Package folder";
    EXPECT_TRUE(waitForLog("update closed")) << log();
    EXPECT_TRUE(WaitUntil([&] { return !windowNamed(title); }));
    EXPECT_TRUE(waitForLog("tray 128")) << "the keyboard is gone for Keyvane too: " << log();
}

}  // namespace
}  // namespace keyvane::test
