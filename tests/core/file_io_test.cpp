#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "model/profile_store.h"
#include "platform/ini_file.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Every reader of a user-chosen path refuses a named pipe nobody writes to (which would block
// an ordinary open for ever), a folder and a device, and says why.
TEST(FileIo, ReadersRefuseWhatIsNotARegularFileWithoutBlocking) {
    TempFolder folder;
    const fs::path fifo = folder / "pipe.fwc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& path : {fifo, folder.path(), fs::path("/dev/null")}) {
        SCOPED_TRACE(path);
        int error = 0;
        EXPECT_FALSE(ReadWholeFile(path, 1 << 20, &error));
        EXPECT_EQ(error, kNotRegularFile);
        EXPECT_EQ(IniReadString(path, "S", "k", "fallback"), "fallback");
        EXPECT_EQ(ReadProfileFile(path, true).result, -2);
    }
    test::ScopedRecordingUi ui;
    EXPECT_EQ(ValidateProfileFile(fifo), -2);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(LoadImageFile(fifo), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(FileIo, ReadsAreBoundedAndTellWhyTheyFailed) {
    TempFolder folder;
    WriteBytes(folder / "f", "12345");
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    struct Case {
        fs::path path;
        size_t limit;
        int error;
    };
    const Case cases[] = {
        {folder / "f", 5, 0},
        {folder / "f", 4, EFBIG},
        {folder / "absent", 5, ENOENT},
        {folder / "a", 5, ELOOP},  // a link loop is not a missing file
    };
    for (const Case& c : cases) {
        int error = -99;
        const auto bytes = ReadWholeFile(c.path, c.limit, &error);
        EXPECT_EQ(bytes.has_value(), c.error == 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
}

TEST(FileIo, ProtectedSymlinksRule) {
    struct Case {
        unsigned link, folder, mode, user;
        bool follow;
    };
    const Case cases[] = {
        {1000, 0, 01777, 1000, true},   // our own link in /tmp
        {0, 0, 01777, 1000, true},      // the folder owner's link
        {2000, 0, 01777, 1000, false},  // someone else's link in /tmp
        {2000, 0, 00777, 1000, true},   // not sticky
        {2000, 0, 01775, 1000, true},   // not world-writable
        {2000, 1000, 00700, 1000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayFollowLink(c.link, c.folder, c.mode, c.user), c.follow) << c.link << " " << std::oct << c.mode;
}

// A link another user planted in a world-writable sticky folder does not redirect a save; a
// link of our own is followed and kept.
TEST(FileIo, SavesRefuseAnotherUsersLinkInASharedStickyFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a link owned by another user";
    TempFolder folder;
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path victim = folder / "victim";
    WriteBytes(victim, "precious");

    const fs::path planted = shared / "backup.fwc";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(lchown(planted.c_str(), 4242, 4242), 0);
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(planted, "redirected"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(planted));

    const fs::path own = shared / "own.fwc";
    fs::create_symlink(victim, own);
    EXPECT_TRUE(WriteFileAtomically(own, "through our link"));
    EXPECT_EQ(ReadBytes(victim), "through our link");
    EXPECT_TRUE(fs::is_symlink(own));
}

TEST(FileIo, SavesRefuseATargetThatIsNotARegularFile) {
    TempFolder folder;
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder / "dir");
    for (const fs::path& target : {fifo, folder / "dir"}) {
        EXPECT_FALSE(WriteFileAtomically(target, "x")) << target;
        EXPECT_FALSE(fs::is_regular_file(target)) << target;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// A save that was killed leaves its temporary file; the next save into that folder removes it,
// and leaves the temporary files of running processes and everything else alone.
TEST(FileIo, SavesRemoveStaleTemporariesOfDeadProcesses) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);  // a pid that no process has now

    TempFolder folder;
    const auto temp = [&](const std::string& target, long pid) {
        return folder / ("." + target + ".kvtmp-" + std::to_string(pid) + "-0123456789abcdef");
    };
    const fs::path stale = temp("a.fwc", child);
    const fs::path staleOther = temp("wskb.ini", child);
    const fs::path running = temp("a.fwc", getppid());
    const fs::path ours = temp("a.fwc", getpid());
    const fs::path unrelated = folder / ".a.fwc.swp";
    for (const fs::path& f : {stale, staleOther, running, ours, unrelated}) WriteBytes(f, "half");

    ASSERT_TRUE(WriteFileAtomically(folder / "a.fwc", "whole"));
    EXPECT_EQ(ReadBytes(folder / "a.fwc"), "whole");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleOther));
    for (const fs::path& f : {running, ours, unrelated}) EXPECT_TRUE(fs::exists(f)) << f;
}

}  // namespace
}  // namespace keyvane
