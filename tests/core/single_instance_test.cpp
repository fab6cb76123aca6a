#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace keyvane {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    test::TempFolder temp;
    // Not there yet: the instance makes it, private to its user.
    const std::filesystem::path folder = temp / "instance";
};

TEST_F(SingleInstanceTest, SecondStartFindsTheFirstAndHandsOverItsRequest) {
    SingleInstance first(folder, "QM72T30B");
    ASSERT_TRUE(first.acquire());
    const int listenFd = first.listen();
    ASSERT_GE(listenFd, 0);

    SingleInstance second(folder, "QM72T30B");
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.anotherRuns());

    std::atomic<uint32_t> seenMsg{0}, seenCode{0};
    std::thread server([&] {
        // As the application's socket notifier does: serve whenever the descriptor is readable.
        while (seenMsg == 0) {
            pollfd p{listenFd, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 5000), 1);
            first.serveOne([&](InstanceRequest r) {
                seenMsg = r.msg;
                seenCode = r.code;
                return intptr_t{0};
            });
        }
    });
    EXPECT_TRUE(second.notify({0x5350, 0x4F50454E}));
    server.join();
    EXPECT_EQ(seenMsg, 0x5350u);
    EXPECT_EQ(seenCode, 0x4F50454Eu);

    struct stat st{};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the instance folder must be private to its user";
}

// Connections that say nothing wait aside: the request of a later start is answered while they
// stay open, and serving never waits on them.
TEST_F(SingleInstanceTest, SilentConnectionsDoNotHoldUpARequest) {
    SingleInstance first(folder, "QM72T30B");
    ASSERT_TRUE(first.acquire());
    const int watchFd = first.listen();
    ASSERT_GE(watchFd, 0);
    std::atomic<bool> served{false}, stop{false};
    std::thread server([&] {
        while (!stop) {
            pollfd p{watchFd, POLLIN, 0};
            if (::poll(&p, 1, 100) == 1) first.serveOne([&](InstanceRequest) {
                served = true;
                return intptr_t{0};
            });
        }
    });
    std::vector<int> silent;
    for (int i = 0; i < 10; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = (folder / "QM72T30B.sock").string();
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        silent.push_back(fd);
    }
    SingleInstance second(folder, "QM72T30B");
    EXPECT_FALSE(second.acquire());
    // Each silent peer held the old loop up for a second: ten of them outlast the wait here.
    EXPECT_TRUE(second.notify({0x5350, 0x4F50454E}, 5000));
    stop = true;
    server.join();
    EXPECT_TRUE(served);
    for (int fd : silent) ::close(fd);
}

TEST_F(SingleInstanceTest, LockIsFreeAgainOnceTheInstanceEnds) {
    {
        SingleInstance first(folder, "QM72T30B");
        ASSERT_TRUE(first.acquire());
        ASSERT_GE(first.listen(), 0);
    }
    SingleInstance next(folder, "QM72T30B");
    EXPECT_TRUE(next.acquire());
    // next holds the lock but has not called listen, so there is nobody to take the request.
    EXPECT_FALSE(next.notify({0x4D4B, 0x4C4C494B}, 100)) << "nobody listens any more";
}

}  // namespace
}  // namespace keyvane
