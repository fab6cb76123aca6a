/*
 * Exercises the history of configuration copies: a changed file is copied under a dated name,
 * copies are listed newest first, and the oldest are dropped beyond a limit. Keeping a copy
 * returns 1 when one was made, 0 when there was nothing new and -1 on failure with errno set. The
 * copies go to a folder below a temporary data home, which the fixture sets up before asking for
 * the path.
 */
#include "model/config_history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <string>

#include "model/config_image.h"
#include "model/profile_file.h"
#include "model/profile_store.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

class ConfigHistory : public testing::Test {
protected:
    // A profile-sized file whose first byte tells versions apart.
    void WriteCache(char version) {
        std::string bytes(kImageBytes, '\0');
        bytes[0] = version;
        test::WriteBytes(cache_, bytes);
    }
    int Keep(std::time_t when, size_t limit = kHistoryLimit) { return KeepConfigurationCopy(cache_, folder_, when, limit); }

    // The order of these members matters, as they are initialised from top to bottom: the
    // environment has to point at the temporary folder before HistoryFolder() is called.
    test::TempFolder temp_;
    const fs::path cache_ = temp_ / "cache";
    test::ScopedEnv data_{"XDG_DATA_HOME", temp_.path().string()};
    const fs::path folder_ = HistoryFolder();
};

TEST_F(ConfigHistory, KeepsChangedCopiesNewestFirstAndDropsTheOldest) {
    EXPECT_EQ(Keep(1000), 0) << "no cache file, nothing to keep";
    const std::time_t t0 = 1'700'000'000;
    for (int i = 0; i < 5; ++i) {
        WriteCache(static_cast<char>('a' + i));
        // Copies a, b and c share t0, while d and e get t0 + 3 and t0 + 4.
        EXPECT_EQ(Keep(t0 + (i < 3 ? 0 : i)), 1);  // three copies within the same second
        // A later time alone makes no new copy; the bytes decide.
        EXPECT_EQ(Keep(t0 + 100), 0) << "unchanged since the newest copy";
    }
    // A folder and a foreign file beside the copies must be neither listed nor counted towards the
    // limit.
    fs::create_directories(folder_ / "profile-20990101-000000.fwc.d");
    test::WriteBytes(folder_ / "notes.txt", "not ours");

    WriteCache('f');
    // The sixth copy with a limit of 4 pushes out a and b, though b and c carry the same second.
    EXPECT_EQ(Keep(t0 + 10, 4), 1);
    std::string order;
    for (const HistoryEntry& e : ListHistory()) order += test::ReadBytes(e.file)[0];
    EXPECT_EQ(order, "fedc") << "newest first, same-second copies in the order made, the two oldest dropped";
    EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
}

// A history folder that is a link is never followed: pruning through it would delete another
// folder's files. A file too large to be a profile file is no copy: not listed, never read.
TEST_F(ConfigHistory, ALinkedFolderIsNotFollowedAndOversizedFilesAreIgnored) {
    const fs::path elsewhere = temp_ / "elsewhere";
    fs::create_directories(elsewhere);
    // Named like real copies, so following the link with a limit of 1 would put them up for
    // deletion.
    for (int i = 0; i < 3; ++i)
        test::WriteBytes(elsewhere / ("profile-2020010" + std::to_string(i + 1) + "-000000.fwc"), std::string(kImageBytes, 'x'));
    fs::create_directories(folder_.parent_path());
    fs::create_directory_symlink(elsewhere, folder_);
    WriteCache('a');
    EXPECT_EQ(Keep(1'700'000'000, 1), -1);
    // Read straight after the failed call, before another one can change errno.
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_TRUE(ListHistory().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 3);

    // Removes the link itself and leaves the folder it points to.
    fs::remove(folder_);
    fs::create_directories(folder_);
    const fs::path huge = folder_ / "profile-20990101-000000.fwc";
    test::WriteBytes(huge, "");
    fs::resize_file(huge, kMaxProfileFileBytes + 1);
    EXPECT_TRUE(ListHistory().empty());
    EXPECT_EQ(Keep(1'700'000'000), 1);
    // The oversized file's name has the latest date, yet the comparison is with the newest listed
    // copy.
    EXPECT_EQ(Keep(1'700'000'001), 0) << "the same bytes as the newest copy";
    ASSERT_EQ(ListHistory().size(), 1u);
    EXPECT_TRUE(fs::exists(huge)) << "not ours, so never pruned";
}

TEST_F(ConfigHistory, ListsTheDataFoldersCopiesInOrder) {
    // Uses the program's own path instead of cache_, because KeepCurrentConfiguration() below
    // takes no path.
    const fs::path cache = ProfileFilePath(0);
    fs::create_directories(cache.parent_path());
    const std::time_t t0 = 1'700'000'000;
    for (char v : {'a', 'b', 'c'}) {
        std::string bytes(kImageBytes, v);
        test::WriteBytes(cache, bytes);
        // a and b share a second, and c follows 61 seconds later, so the order depends on both the
        // time and the sequence of copying.
        ASSERT_EQ(KeepConfigurationCopy(cache, HistoryFolder(), t0 + (v == 'c' ? 61 : 0), kHistoryLimit), 1);
    }
    const std::vector<HistoryEntry> entries = ListHistory();
    ASSERT_EQ(entries.size(), 3u);
    std::string order;
    for (const HistoryEntry& e : entries) order += test::ReadBytes(e.file)[0];
    EXPECT_EQ(order, "cba");
    EXPECT_EQ(entries[0].when, t0 + 61);
    EXPECT_EQ(entries[1].when, t0);
    EXPECT_EQ(entries[0].label.size(), 19u);

    // The program's own entry point keeps the cache file with today's time.
    test::WriteBytes(cache, std::string(kImageBytes, 'd'));
    EXPECT_EQ(KeepCurrentConfiguration(), 1);
    // t0 lies in November 2023, so a copy stamped with the present time sorts first.
    EXPECT_EQ(test::ReadBytes(ListHistory()[0].file)[0], 'd');
}

}  // namespace
}  // namespace keyvane
