#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_folder.h"

extern char** environ;

namespace {

pid_t Start(const char* argument) {
    const char* argv[] = {KEYWARDEN_PATH, argument, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, KEYWARDEN_PATH, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    return pid;
}

// Waits for pid to end and returns its exit status, -1 when it does not end within 5 s.
int WaitFor(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

pid_t LockHolder(const std::filesystem::path& lock) {
    for (int i = 0; i < 500; ++i) {
        pid_t pid = 0;
        std::ifstream(lock) >> pid;
        if (pid > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

class KeyWardenTest : public ::testing::Test {
  protected:
    // The daemon's grandchild is adopted by this process, so the test can reap it.
    KeyWardenTest() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    keyvane::test::TempFolder runtime;
    keyvane::test::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
};

TEST_F(KeyWardenTest, DaemonisesKeepsOneCopyAndEndsOnSigterm) {
    const pid_t starter = Start(nullptr);
    ASSERT_GT(starter, 0);
    EXPECT_EQ(WaitFor(starter), 0);  // the started process returns at once
    const pid_t daemon = LockHolder(runtime / "keywarden.lock");
    ASSERT_GT(daemon, 0);
    EXPECT_NE(daemon, starter);
    EXPECT_EQ(getsid(daemon) == daemon, false);  // no session leader: no terminal can be taken

    // A second start finds the first and ends without replacing it.
    const pid_t second = Start("--foreground");
    EXPECT_EQ(WaitFor(second), 0);
    EXPECT_EQ(LockHolder(runtime / "keywarden.lock"), daemon);

    ASSERT_EQ(kill(daemon, SIGTERM), 0);
    EXPECT_EQ(WaitFor(daemon), 0);
    // The only other process it made, the intermediate child of the double fork, ended cleanly
    // (adopted here; init reaps it otherwise), and nothing else is left.
    int status = 0;
    while (waitpid(-1, &status, 0) > 0) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST_F(KeyWardenTest, ForegroundEndsOnSigintAndIgnoresHangup) {
    const pid_t pid = Start("--foreground");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(LockHolder(runtime / "keywarden.lock"), pid);
    kill(pid, SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);  // still running
    kill(pid, SIGINT);
    EXPECT_EQ(WaitFor(pid), 0);
}

}  // namespace
