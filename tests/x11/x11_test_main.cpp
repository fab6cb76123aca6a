// The test area's virtual display: an Xvfb of its own (display number chosen by the server),
// started before the first test and ended after the last, with one QApplication on xcb.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <memory>
#include <string>

#include "support/xvfb_display.h"

namespace {

class VirtualDisplay : public ::testing::Environment {
  public:
    VirtualDisplay(int argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetUp() override {
        std::string number;
        xvfb_ = keyvane::test::StartXvfb("800x600x24", &number);
        if (number.empty()) return;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override {
        app_.reset();
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }

  private:
    int argc_;
    char** argv_;
    pid_t xvfb_ = -1;
    std::unique_ptr<QApplication> app_;
};

}  // namespace

// Whether the virtual display is up (tests skip when Xvfb could not be started).
bool VirtualDisplayReady() {
    return qApp != nullptr;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new VirtualDisplay(argc, argv));
    return RUN_ALL_TESTS();
}
