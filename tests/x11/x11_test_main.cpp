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

namespace {

class VirtualDisplay : public ::testing::Environment {
  public:
    VirtualDisplay(int argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetUp() override {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        const std::string fd = std::to_string(pipeFds[1]);
        xvfb_ = fork();
        if (xvfb_ == 0) {
            close(pipeFds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        pollfd poller{pipeFds[0], POLLIN, 0};
        char c = 0;
        while (xvfb_ > 0 && poll(&poller, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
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
