#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

// KeyWarden started with an argument, or none; killed when the test ends before it did.
std::unique_ptr<keyvane::test::ChildProcess> Start(const char* argument) {
    std::vector<std::string> argv{KEYWARDEN_PATH};
    if (argument) argv.emplace_back(argument);
    return std::make_unique<keyvane::test::ChildProcess>(argv);
}

// Waits for pid, a process this test did not start but adopted, to end and returns its exit
// status; -1 when it does not end within 5 s.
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
    const auto starter = Start(nullptr);
    ASSERT_TRUE(starter->started());
    EXPECT_EQ(starter->wait(std::chrono::seconds(5)), 0);  // the started process returns at once
    const pid_t daemon = LockHolder(runtime / "keywarden.lock");
    ASSERT_GT(daemon, 0);
    EXPECT_NE(daemon, starter->pid());
    EXPECT_EQ(getsid(daemon) == daemon, false);  // no session leader: no terminal can be taken

    // A second start finds the first and ends without replacing it.
    EXPECT_EQ(Start("--foreground")->wait(std::chrono::seconds(5)), 0);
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
    const auto warden = Start("--foreground");
    ASSERT_TRUE(warden->started());
    ASSERT_EQ(LockHolder(runtime / "keywarden.lock"), warden->pid());
    warden->signal(SIGHUP);
    EXPECT_EQ(warden->wait(std::chrono::milliseconds(50)), std::nullopt);  // still running
    warden->signal(SIGINT);
    EXPECT_EQ(warden->wait(std::chrono::seconds(5)), 0);
}

TEST(KeyWarden, EndsWhenItsLockLeavesTheRuntimeFolder) {
    // At the end of the user's last session the runtime folder is removed; a KeyWarden left
    // running then would outlive every program it serves.
    struct Case {
        const char* label;
        void (*act)(const std::filesystem::path& folder);
    };
    const Case cases[] = {
        {"folder removed", [](const auto& folder) { std::filesystem::remove_all(folder); }},
        {"lock deleted", [](const auto& folder) { std::filesystem::remove(folder / "keywarden.lock"); }},
        {"lock replaced",
         [](const auto& folder) {
             std::ofstream(folder / "new.lock") << "1\n";
             std::filesystem::rename(folder / "new.lock", folder / "keywarden.lock");
         }},
    };
    for (const Case& c : cases) {
        keyvane::test::TempFolder runtime;
        keyvane::test::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.path().string()};
        const auto warden = Start("--foreground");
        ASSERT_EQ(LockHolder(runtime / "keywarden.lock"), warden->pid()) << c.label;
        // Files of other programs coming and going leave it running.
        std::ofstream(runtime / "other") << "x";
        std::filesystem::remove(runtime / "other");
        EXPECT_EQ(warden->wait(std::chrono::milliseconds(50)), std::nullopt) << c.label;
        c.act(runtime.path());
        EXPECT_EQ(warden->wait(std::chrono::seconds(5)), 0) << c.label;
    }
}

}  // namespace
