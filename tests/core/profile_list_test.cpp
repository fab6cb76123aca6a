// The profile manager's rows: what they are built from (the on-board profiles and the stored
// files), how they read in the list, what Apply stores and which profile a checked row selects.
#include "model/profile_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model/lang_text.h"
#include "model/profile_settings.h"
#include "model/profile_store.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

// Each test gets its own settings and data folders under temp_, plus a recorder for message boxes.
// good_ is a complete default profile and shortFile_ is far too short to be one.
class ProfileListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data folder is created up front because tests write the cache file into it.
        ASSERT_TRUE(EnsureDataFolder());
        ASSERT_EQ(MakeDefaultImage(good_), 1);
        std::ofstream(shortFile_) << "not a profile";
    }
    static void WriteFile(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // temp_ must stay ahead of the other members: the environment values and both file paths are
    // computed from it during construction.
    test::TempFolder temp_;
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", (temp_ / "config").string()};
    test::ScopedEnv dataHome_{"XDG_DATA_HOME", (temp_ / "data").string()};
    test::ScopedRecordingUi ui_;
    const fs::path good_ = temp_ / "good.fwc";
    const fs::path shortFile_ = temp_ / "short.fwc";
};

TEST_F(ProfileListTest, StoredRowsReadBackBoundedByTheirCount) {
    // The list holds a space, non-ASCII letters, an equals sign inside a value and a repeated
    // path; all must come back in order, with the repeat kept.
    const std::vector<std::string> paths = {"/a/1.fwc", "/a/b c/Ünï=2.fwc", "/a/1.fwc"};
    ASSERT_TRUE(StoreProfileRows(paths));
    EXPECT_EQ(ReadProfileRows(), paths);

    struct Case {
        const char* count;  // nullptr: no count stored
        std::map<int, std::string> rows;
        std::vector<std::string> expected;
    };
    // A count that is negative, empty or not wholly a number yields no rows. The 20-digit count is
    // too large for an integer yet still reads rows, but only up to 999: row 1000 is left out.
    const Case cases[] = {
        {nullptr, {{1, "/x"}}, {}},
        {"2", {{1, "/x"}, {2, "/y"}, {3, "/stale"}}, {"/x", "/y"}},  // rows beyond the count are old
        {"4", {{1, "/x"}, {3, ""}, {4, "/z"}}, {"/x", "/z"}},         // absent and empty rows left out
        {"-1", {{1, "/x"}}, {}},
        {"2x", {{1, "/x"}}, {}},
        {"", {{1, "/x"}}, {}},
        {"99999999999999999999", {{1, "/x"}, {999, "/last"}, {1000, "/beyond"}}, {"/x", "/last"}},
    };
    for (const Case& c : cases) {
        // Starting without a settings file keeps one case's rows from turning up in the next.
        fs::remove(SettingsFile());
        if (c.count) WriteString(kProfilesKey, "PROFILE00", c.count);
        for (const auto& [n, path] : c.rows) WriteString(kProfilesKey, ProfileRowValueName(n), path);
        EXPECT_EQ(ReadProfileRows(), c.expected) << "count " << (c.count ? c.count : "(none)");
    }
}

TEST_F(ProfileListTest, RowsAreTheOnBoardProfilesThenTheStoredFilesEachMarkedUsableOrNot) {
    const fs::path cache = ProfileFilePath(0);
    const fs::path directory = temp_ / "folder.fwc";
    // A directory with a profile's extension: the name alone must not make a row usable.
    fs::create_directory(directory);
    const std::vector<std::string> stored = {
        cache.string(),                                   // the on-board rows of an earlier Apply
        (cache.parent_path() / "." / "$Profile0").string(),
        good_.string(), shortFile_.string(), (temp_ / "gone.fwc").string(), directory.string(), "",
        good_.string(),  // the same file twice: two rows
    };

    // Before the keyboard was first read the cache file does not exist.
    std::vector<ProfileRow> rows = InitialProfileRows(3, stored);
    // Three on-board rows plus five files. Of the eight stored paths, the two spellings of the
    // cache file and the empty one are dropped.
    ASSERT_EQ(rows.size(), 8u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].file, cache);
        EXPECT_EQ(rows[i].keyboardProfile, i);
        EXPECT_FALSE(rows[i].usable);
    }
    const std::vector<std::pair<fs::path, bool>> files = {
        {good_, true}, {shortFile_, false}, {temp_ / "gone.fwc", false}, {directory, false}, {good_, true}};
    // File rows start at index 3, after the on-board ones, and carry -1 as they belong to no
    // keyboard profile.
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(rows[3 + i].file, files[i].first);
        EXPECT_EQ(rows[3 + i].keyboardProfile, -1);
        EXPECT_EQ(rows[3 + i].usable, files[i].second) << files[i].first;
    }
    EXPECT_TRUE(ui_.boxes.empty()) << "an unusable file is marked, not reported";

    // All on-board rows share the one cache file, so creating it makes all three usable at once.
    ASSERT_EQ(MakeDefaultImage(cache), 1);
    rows = InitialProfileRows(3, {});
    ASSERT_EQ(rows.size(), 3u);
    for (const ProfileRow& row : rows) EXPECT_TRUE(row.usable);
}

TEST_F(ProfileListTest, ColumnsNameTheProfileAndTheFile) {
    const LangTexts english(0), polish(1);
    const std::string data = (UserDataFolder() / "").string();
    struct Case {
        ProfileRow row;
        std::string english, polish, folder, stored;
    };
    const Case cases[] = {
        // The cache file's name is the program's own: the row names only the profile.
        {{ProfileFilePath(1), 1, false}, "Profile 2", "Profil 2", data,
         ProfileFilePath(1).string()},
        {{"/a/b c/My file.fwc", -1, true}, "My file", "My file", "/a/b c/", "/a/b c/My file.fwc"},
        // Another extension stays in the stored path: it names the file the row shows.
        {{"/a/x.bin", -1, true}, "x", "x", "/a/", "/a/x.bin"},
        {{"/top.fwc", -1, true}, "top", "top", "/", "/top.fwc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowNameText(c.row, english), c.english);
        EXPECT_EQ(RowNameText(c.row, polish), c.polish);
        EXPECT_EQ(RowFolderText(c.row), c.folder);
        EXPECT_EQ(StoredPaths({c.row}), std::vector<std::string>{c.stored});
    }
}

TEST_F(ProfileListTest, ACheckedRowSelectsTheProfileItStandsForWhereverItNowIs) {
    std::vector<ProfileRow> rows = InitialProfileRows(3, {good_.string()});
    // The user deleted profile 1's row: profile 2's row is now the first.
    rows.erase(rows.begin());
    struct Case {
        int row, profile;
    };
    // Row 2 is the file and rows 3 and -1 do not exist; all three give -1.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, -1}, Case{3, -1}, Case{-1, -1}})
        EXPECT_EQ(ProfileOfRow(rows, c.row), c.profile) << "row " << c.row;
    // Looking up -1 must give no row, even though the file row itself carries -1 as its profile.
    // Profile 0 was deleted and profile 3 never existed, so they give -1 too.
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{-1, -1}, Case{-1, 3}})
        EXPECT_EQ(RowOfProfile(rows, c.profile), c.row) << "profile " << c.profile;
}

TEST_F(ProfileListTest, NewProfilesStartInTheDataFolder) {
    // Only the last component of the proposed name is used, so the result stays directly inside
    // the data folder. A name that leaves nothing usable, such as an empty one or "..", becomes
    // "profile".
    const fs::path data = UserDataFolder();
    EXPECT_EQ(NewProfileStartPath("New profile"), data / "New profile");
    EXPECT_EQ(NewProfileStartPath("../../etc/passwd"), data / "passwd");
    EXPECT_EQ(NewProfileStartPath(""), data / "profile");
    EXPECT_EQ(NewProfileStartPath(".."), data / "profile");
}

}  // namespace
}  // namespace keyvane
