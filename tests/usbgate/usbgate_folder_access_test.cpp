// The virtual keyboards' folder is this user's alone: a folder open to others, or another
// user's, is refused by the library and keyvane-vkbd, and a socket another user serves in it is
// no keyboard.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "usbgate_fixture.h"

namespace keyvane::test {
namespace {

// Whoever can enter or swap the virtual folder, or serve a socket in it, would receive every
// report, recorded keystrokes of macros included: neither the library nor keyvane-vkbd uses a
// folder that is not this user's alone.
TEST_F(UsbGateTest, AFolderOpenToOthersIsRefusedWithAMessage) {
    fs::create_directories(folder_);
    fs::permissions(folder_, fs::perms(0755), fs::perm_options::replace);
    EXPECT_EQ(gate_.Init(0), 0);
    EXPECT_EQ(Count(kCtrlMatch), 0);

    const fs::path program = VkbdProgram();
    if (program.empty()) return;
    const fs::path err = root_ / "stderr";
    const std::string command = program.string() + " --dir " + folder_.string() + " 2>" + err.string();
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream in(err);
    const std::string message(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(message.find("is open to other users"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(folder_ / "vkbd0.sock"));

    if (geteuid() != 0) return;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(chown(folder_.c_str(), 4242, 4242), 0);
    EXPECT_EQ(gate_.Init(0), 0);
}

TEST_F(UsbGateTest, AKeyboardServedByAnotherUserIsIgnored) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to serve a socket as another user";
    StartLibrary();
    // A stranger's socket: bound in our folder, listened on as user 4242 (the peer credentials
    // are those of the listen).
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string path = (folder_ / "stranger.sock").string();
    const pid_t stranger = fork();
    if (stranger == 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || setresuid(4242, 4242, 4242) != 0 ||
            listen(fd, 4) != 0)
            _exit(1);
        (void)!write(ready[1], "r", 1);
        pause();
        _exit(0);
    }
    ASSERT_GT(stranger, 0);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);

    Plug("own");  // a keyboard of ours shows that the library looked
    EXPECT_TRUE(WaitUntil([] { return Count(kCtrlMatch) == 1; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Count(kCtrlMatch), 1);
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
}

}  // namespace
}  // namespace keyvane::test
