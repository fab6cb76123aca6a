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

const std::string kKeyvane = std::string(KEYVANE_PROGRAM_DIR) + "/keyvane";

class AppProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "run");
        ::chmod((root / "run").c_str(), 0700);
        std::filesystem::create_directories(root / "vkbd");
    }

    std::vector<std::string> env() const {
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
    std::string logText() const {
        std::ifstream in(log());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool logHas(const std::string& line) const { return logText().find(line + "\n") != std::string::npos; }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> args = {}) {
        args.insert(args.begin(), kKeyvane);
        return std::make_unique<ChildProcess>(args, env());
    }

    TempFolder root;
};

TEST_F(AppProcess, StartsHiddenAndASecondStartAsksTheFirstToOpen) {
    auto first = start();
    ASSERT_TRUE(WaitUntil([&] { return logHas("initialised"); })) << logText();
    EXPECT_FALSE(logHas("shown")) << "the window never shows at start";

    auto second = start();
    EXPECT_EQ(second->wait(), 0);
    // Without a keyboard the running instance says so instead of opening its window.
    EXPECT_TRUE(WaitUntil([&] { return logHas("box No Pellmark keyboard is connected. Connect the keyboard and try again."); }))
        << logText();
    EXPECT_FALSE(first->wait(std::chrono::milliseconds(100))) << "the first instance keeps running";

    auto kill = start({"/KILL"});  // the switch is compared without regard to case
    EXPECT_EQ(kill->wait(), 0);
    EXPECT_EQ(first->wait(), 0);
    EXPECT_TRUE(logHas("exit"));
}

TEST_F(AppProcess, KillWithoutARunningInstanceJustEnds) {
    auto kill = start({"/Kill"});
    EXPECT_EQ(kill->wait(), 0);
    EXPECT_EQ(logText(), "") << "nothing was started";
}

}  // namespace
}  // namespace keyvane::test
