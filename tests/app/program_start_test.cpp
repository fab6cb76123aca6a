// Starting the firmware updater: which paths count as programs, and a real program started
// detached (no arguments, none of our descriptors, no child left behind).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/program_start.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

class ProgramStartTest : public ::testing::Test {
protected:
    // Writes a shell script and sets exactly the given permissions, whatever the umask left. By
    // default the owner may run it.
    fs::path script(const std::string& name, const std::string& body, fs::perms perms = fs::perms::owner_all) {
        const fs::path file = folder / name;
        test::WriteBytes(file, "#!/bin/sh\n" + body);
        fs::permissions(file, perms, fs::perm_options::replace);
        return file;
    }
    test::TempFolder folder;
};

TEST_F(ProgramStartTest, OnlyExecutableRegularFilesCount) {
    const fs::path program = script("run.sh", "exit 0\n");
    const fs::path plain = script("plain.sh", "exit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(folder / "dir");
    fs::create_symlink(program, folder / "link");
    fs::create_symlink(folder / "gone", folder / "dangling");
    // Links are followed: one to a program counts, one to nothing does not. A folder does not
    // count although its execute bit is normally set, and neither does an empty path.
    const struct {
        fs::path path;
        bool executable;
    } cases[] = {
        {program, true},      {folder / "link", true},      {plain, false},          {folder / "dir", false},
        {folder / "gone", false}, {folder / "dangling", false}, {fs::path(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsExecutableFile(c.path), c.executable) << c.path;
}

TEST_F(ProgramStartTest, StartsDetachedWithNoArgumentsAndNoneOfOurDescriptors) {
    // A descriptor of ours that is not close-on-exec, as a lock file's may be.
    const int ours = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(ours, 0);
    // dup2 never copies the close-on-exec flag, so 200 would pass through an exec unless it is
    // closed on purpose. The fixed number lets the script look for it by name.
    ASSERT_EQ(::dup2(ours, 200), 200);
    const fs::path mark = folder / "mark";
    // The script writes the number of its arguments and whether descriptor 200 is open, then
    // renames the finished file. As mark appears in one step, the wait below cannot find it half
    // written.
    const fs::path program = script(
        "updater.sh", "{ echo \"$#\"; [ -e /proc/self/fd/200 ] && echo inherited || echo clean; } > '" +
                          mark.string() + ".tmp'; mv '" + mark.string() + ".tmp' '" + mark.string() + "'\n");
    EXPECT_EQ(StartDetached(program), 1);
    ::close(200);
    ::close(ours);
    // waitpid fails with ECHILD only when this process has no children at all, running or ended,
    // so the updater must belong to another parent by now.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child of ours is left to reap";
    EXPECT_EQ(errno, ECHILD);
    ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(mark); }));
    EXPECT_EQ(test::ReadBytes(mark), "0\nclean\n");
}

TEST_F(ProgramStartTest, WhatCannotBeExecutedIsNotStarted) {
    const fs::path garbage = folder / "garbage";
    // The permissions would allow a start, but the content is neither a binary nor a script with
    // an interpreter line. The 0 therefore has to come from the failed exec itself.
    test::WriteBytes(garbage, "\x01\x02 no program\n");
    fs::permissions(garbage, fs::perms::owner_all);
    EXPECT_EQ(StartDetached(garbage), 0);
    EXPECT_EQ(StartDetached(folder / "missing"), 0);
    EXPECT_EQ(StartDetached(fs::path()), 0);
    // A failed start must not leave a child to reap either.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace keyvane
