// The tray application as a user meets it: real keyvane processes, offscreen, observed through
// their automation log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane::test {
namespace {

// The build passes in the program folder, where both keyvane and the virtual keyboard program
// keyvane-vkbd are found.
const std::string kProgramDir = KEYVANE_PROGRAM_DIR;
const std::string kKeyvane = kProgramDir + "/keyvane";

// The processes of one test share the folders and the log under root, while each test has a root
// of its own, so nothing logged or left by one test can satisfy another.
class AppProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The XDG base directory specification wants a runtime folder that its owner alone can
        // use, hence mode 0700. The cfg and data folders that env() names are not made here.
        test::MakePrivateFolder(root / "run");
        ::chmod((root / "run").c_str(), 0700);
        test::MakePrivateFolder(root / "vkbd");
    }

    std::vector<std::string> env() const {
        // LANG is fixed because one test compares the English text of a message box word for word.
        return {"XDG_RUNTIME_DIR=" + (root / "run").string(),
                "XDG_CONFIG_HOME=" + (root / "cfg").string(),
                "XDG_DATA_HOME=" + (root / "data").string(),
                "KEYVANE_AUTOMATION_LOG=" + log().string(),
                "USBGATE_BACKENDS=virtual",
                "USBGATE_VIRTUAL_DIR=" + (root / "vkbd").string(),
                "LANG=en_US.UTF-8",
                "LC_ALL=",
                "QT_QPA_PLATFORM=offscreen"};
    }
    std::filesystem::path log() const { return root / "automation.log"; }
    // Reads the whole log again at each call, so a WaitUntil around it sees lines as they are
    // added. A log that does not exist yet reads as empty text.
    std::string logText() const {
        std::ifstream in(log());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The newline makes the text reach the end of a line: "tray 14" is not found in "tray 141",
    // and a line still being written does not count.
    bool logHas(const std::string& line) const { return logText().find(line + "\n") != std::string::npos; }

    // A virtual keyboard, plugged in while it runs.
    std::unique_ptr<ChildProcess> plugKeyboard() {
        auto kb = std::make_unique<ChildProcess>(
            std::vector<std::string>{kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "--state",
                                     (root / "kb.json").string()},
            env());
        // The socket's appearance tells that the keyboard can be reached. It is vkbd0 because each
        // test plugs a single keyboard into a fresh folder. A timeout marks the test as failed but
        // still returns the process.
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(root / "vkbd" / "vkbd0.sock"); }));
        return kb;
    }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> args = {}) {
        // The program's path goes first, as a command line expects; callers pass the switches
        // alone.
        args.insert(args.begin(), kKeyvane);
        return std::make_unique<ChildProcess>(args, env());
    }

    // As from a terminal without a display: a window could not be shown.
    std::unique_ptr<ChildProcess> startWithoutDisplay(std::vector<std::string> args) {
        args.insert(args.begin(), kKeyvane);
        std::vector<std::string> noDisplay = env();
        // The offscreen entry must go before xcb is added: with two entries of one name it would
        // be open which one counts. Qt's xcb platform cannot start without a display, so an exit
        // code of 0 shows that the process did its work without one.
        std::erase_if(noDisplay, [](const std::string& e) { return e.starts_with("QT_QPA_PLATFORM="); });
        noDisplay.insert(noDisplay.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="});
        return std::make_unique<ChildProcess>(args, noDisplay);
    }

    TempFolder root;
};

TEST_F(AppProcess, StartsHiddenAndASecondStartAsksTheFirstToOpen) {
    auto first = start();
    // The first process must be ready before the next one starts, or the two could compete to be
    // the running instance.
    ASSERT_TRUE(WaitUntil([&] { return logHas("initialised"); })) << logText();
    EXPECT_FALSE(logHas("shown")) << "the window never shows at start";

    // Handing over to the running instance needs no display of its own.
    auto second = startWithoutDisplay({});
    EXPECT_EQ(second->wait(), 0);
    // Without a keyboard the running instance says so instead of opening its window.
    EXPECT_TRUE(WaitUntil([&] { return logHas("box No Pellmark keyboard is connected. Connect the keyboard and try again."); }))
        << logText();
    // With a time limit, wait gives a false value when the process has not ended in that time.
    EXPECT_FALSE(first->wait(std::chrono::milliseconds(100))) << "the first instance keeps running";

    auto kill = startWithoutDisplay({"/KILL"});  // the switch is compared without regard to case
    EXPECT_EQ(kill->wait(), 0);
    // Once the first process has ended its log is complete, so the "exit" line can be checked
    // without waiting.
    EXPECT_EQ(first->wait(), 0);
    EXPECT_TRUE(logHas("exit"));
}

TEST_F(AppProcess, KillWithoutARunningInstanceJustEnds) {
    auto kill = start({"/Kill"});
    EXPECT_EQ(kill->wait(), 0);
    EXPECT_EQ(logText(), "") << "nothing was started";
}

TEST_F(AppProcess, FollowsTheKeyboardInAndOutInTheTray) {
    auto app = start();
    ASSERT_TRUE(WaitUntil([&] { return logHas("initialised"); })) << logText();

    auto keyboard = plugKeyboard();
    // The program notices a keyboard in its own time, so both the arrival and the removal are
    // waited for.
    EXPECT_TRUE(WaitUntil([&] { return logHas("tray 141"); })) << logText();
    EXPECT_FALSE(logHas("shown")) << "started without a keyboard, the window waits for the tray's Open";

    // Ending the virtual keyboard's process stands for pulling the plug.
    keyboard->signal(SIGTERM);
    EXPECT_EQ(keyboard->wait(), 0);
    EXPECT_TRUE(WaitUntil([&] { return logHas("tray 128"); })) << logText();

    app->signal(SIGTERM);
}

TEST_F(AppProcess, WithAKeyboardASecondStartOpensTheWindowAndStartStaysInTheTray) {
    auto keyboard = plugKeyboard();
    auto app = start({"/Start"});
    // (Without "/Start" the first arrival would open the window by itself.)
    ASSERT_TRUE(WaitUntil([&] { return logHas("tray 141"); })) << logText();
    // That something does not happen cannot be waited for; the pause gives a window opened by
    // mistake time to reach the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(logHas("shown")) << "/Start keeps the window closed";

    auto second = start();
    EXPECT_EQ(second->wait(), 0);
    EXPECT_TRUE(WaitUntil([&] { return logHas("shown"); })) << logText();

    // Waiting for both the "/Kill" process and the app makes sure that neither is still running
    // when the fixture goes away.
    EXPECT_EQ(start({"/Kill"})->wait(), 0);
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(AppProcess, AKeyboardPresentAtStartOpensTheWindow) {
    auto keyboard = plugKeyboard();
    auto app = start();
    EXPECT_TRUE(WaitUntil([&] { return logHas("shown"); })) << logText();
    // Checked without waiting: the tray line has to be in the log before the window's.
    EXPECT_TRUE(logHas("tray 141")) << logText();
    // The keyboard's configuration was read into the profile cache and loaded.
    EXPECT_TRUE(WaitUntil([&] { return logHas("profile 0"); })) << logText();
    // The cache file must already exist when the log reports the profile as loaded.
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "Pellmark" / "$Profile0"));
    EXPECT_EQ(start({"/Kill"})->wait(), 0);
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(AppProcess, KeyboardEventsReachTheBankDisplayAndTheTray) {
    auto keyboard = plugKeyboard();
    auto app = start({"/Start"});
    // The events below are sent only after the profile is loaded, so that they meet a program in
    // its settled state.
    ASSERT_TRUE(WaitUntil([&] { return logHas("profile 0"); })) << logText();
    // Runs keyvane-vkbd a second time, as a control client for the keyboard in the same folder,
    // and returns its exit code once it has ended.
    auto ctl = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "ctl"});
        return ChildProcess(args, env()).wait();
    };
    EXPECT_EQ(ctl({"gbank"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return logHas("bank B"); })) << logText();
    // No wait here either: the G key line must not come later than the bank line.
    EXPECT_TRUE(logHas("gbuttons 0")) << "a factory profile has no assigned G key";
    EXPECT_EQ(ctl({"event", "0x1811"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return logHas("tray 142"); })) << logText();
    EXPECT_EQ(ctl({"event", "0x1810"}), 0);
    // The keyboard's arrival already logged a "tray 141", so logHas would succeed at once.
    // Comparing the last 141 with the first 142 asks for a new one: 141, 142 fails, and 141, 142,
    // 141 passes.
    EXPECT_TRUE(WaitUntil([&] { return logText().rfind("tray 141") > logText().find("tray 142"); })) << logText();
    EXPECT_EQ(start({"/Kill"})->wait(), 0);
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(AppProcess, UpdateFromOutsideOpensTheFirmwareUpdateDialog) {
    auto keyboard = plugKeyboard();
    auto app = start({"/Start"});
    ASSERT_TRUE(WaitUntil([&] { return logHas("profile 0"); })) << logText();
    // Shows that the line awaited below comes from the second start and not from "/Start".
    EXPECT_FALSE(logHas("update dialog"));

    // Handed to the running instance (any case, no display needed); the window stays closed.
    auto second = startWithoutDisplay({"/uPDATE"});
    EXPECT_EQ(second->wait(), 0);
    EXPECT_TRUE(WaitUntil([&] { return logHas("update dialog"); })) << logText();
    EXPECT_FALSE(logHas("shown"));
    EXPECT_FALSE(app->wait(std::chrono::milliseconds(100))) << "the instance keeps running";
    EXPECT_EQ(start({"/Kill"})->wait(), 0);
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(AppProcess, UpdateWithoutARunningInstanceStartsTheProgramWithTheDialogOpen) {
    auto app = start({"/Update"});
    ASSERT_TRUE(WaitUntil([&] { return logHas("update dialog"); })) << logText();
    const std::string text = logText();
    // A missing "initialised" would give npos, the largest value, and fail the comparison as well.
    EXPECT_LT(text.find("initialised\n"), text.find("update dialog\n")) << "opened once the window is ready";
    EXPECT_EQ(start({"/Kill"})->wait(), 0);
    EXPECT_EQ(app->wait(), 0);
}

TEST_F(AppProcess, WithoutTheHidLibraryTheProgramEndsSilently) {
    // A program folder holding the program alone.
    std::filesystem::create_directories(root / "prog");
    std::filesystem::copy_file(kKeyvane, root / "prog" / "keyvane");
    ChildProcess app({(root / "prog" / "keyvane").string()}, env());
    EXPECT_EQ(app.wait(), 0);
    // The process has ended, so a line absent now stays absent and no pause is needed.
    EXPECT_FALSE(logHas("initialised"));
    EXPECT_FALSE(logHas("box")) << logText();
}

}  // namespace
}  // namespace keyvane::test
