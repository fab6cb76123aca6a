/*
 * Checks how profile files are validated, read, saved and loaded on disk. Most tests build a file
 * through the model, alter it if needed, and then check the result code, the message boxes
 * recorded by ui_ and the bytes on disk. Several go through the shared working configuration: they
 * save it, empty it and load it again, so that what they find can only have come from the file.
 * Direct access to that configuration is mostly made under workingLock, often in a short scope
 * that ends before a save.
 */
#include "model/profile_store.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/profile_file.h"
#include "model/profile_settings.h"
#include "platform/settings_store.h"
#include "support/profile_bytes.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

namespace fs = std::filesystem;

class ProfileStoreTest : public test::WorkingConfigTest {
protected:
    // A profile file of n empty macros (ids 1..n), written through the model.
    std::string FileWithMacros(size_t n) {
        WorkingConfig c;
        c.image = std::make_unique<ConfigImage>();
        BuildDefaultImage(*c.image);
        // Resizing value-initialises the new records, so apart from the ids they are empty.
        c.macros.records.resize(n);
        for (size_t i = 0; i < n; ++i) c.macros.records[i].id = static_cast<uint16_t>(i + 1);
        std::string bytes;
        EncodeProfileFile(c, bytes);
        return bytes;
    }

    test::TempFolder temp_;
    // Built after temp_ and before the environment overrides, which derive their paths from it.
    const fs::path dir_ = temp_.path();
    // Settings and per-user data stay inside the test's folder; texts are English.
    test::ScopedEnv configHome_{"XDG_CONFIG_HOME", (dir_ / "config").string()};
    test::ScopedEnv dataHome_{"XDG_DATA_HOME", (dir_ / "data" / "share").string()};
    test::ScopedEnv language_{"LC_ALL", std::string("en_US.UTF-8")};
    test::ScopedRecordingUi ui_;
};

using test::WithHeader;

TEST_F(ProfileStoreTest, ValidationTable) {
    const std::string empty = FileWithMacros(0);
    const std::string hundred = FileWithMacros(100);
    // A zeroed record is appended and both macroCount and fileSize are raised, so the sizes agree
    // and only the limit of 100 macros is broken.
    std::string hundredAndOne = WithHeader(FileWithMacros(100) + std::string(16512, '\0'), [](ImageHeader& h) {
        h.macroCount = 101;
        h.fileSize += 16512;
    });
    std::string badChecksum = empty;
    // The finished file is changed directly instead of through WithHeader, whose results can still
    // pass, as "flag 1" shows.
    badChecksum[31] ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        bool message;
    };
    // A result of 0 does not always bring a message: 32831 bytes is one short of the smallest file
    // (64 + 2048 * 16 = 32832) and is refused silently. Bytes beyond fileSize are accepted, but a
    // single missing byte is not.
    const Case cases[] = {
        {"new file", empty, 1, false},
        {"100 macros", hundred, 1, false},
        {"longer than fileSize", empty + "tail", 1, false},
        {"flag 1", WithHeader(empty, [](ImageHeader& h) { h.flag = 1; }), 1, false},
        {"101 macros", hundredAndOne, 0, true},
        {"flag 2", WithHeader(empty, [](ImageHeader& h) { h.flag = 2; }), 0, true},
        {"version 4", WithHeader(empty, [](ImageHeader& h) { h.version = 4; }), 0, true},
        {"fileSize disagrees with the counts", WithHeader(empty, [](ImageHeader& h) { h.stringBytes = 2; }), 0, true},
        {"checksum", badChecksum, 0, true},
        {"string area over its limit", WithHeader(empty, [](ImageHeader& h) {
             h.stringBytes = kMaxStringAreaBytes + 2;
             h.fileSize += h.stringBytes;
         }), 0, true},
        {"shorter than its fileSize", hundred.substr(0, hundred.size() - 1), 0, true},
        {"32831 bytes", empty.substr(0, 32831), 0, false},
    };
    for (const Case& c : cases) {
        ui_.boxes.clear();
        const fs::path file = dir_ / "v.fwc";
        test::WriteBytes(file, c.bytes);
        EXPECT_EQ(ValidateProfileFile(file), c.result) << c.name;
        // Asserted, not expected, because the lines below read the first box.
        ASSERT_EQ(ui_.boxes.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(ui_.boxes[0].text, "The file " + file.string() + " is not a valid Keyvane profile or backup file.");
            EXPECT_EQ(ui_.boxes[0].style.buttons, MessageBoxButtons::Ok);
        }
    }
    EXPECT_EQ(ValidateProfileFile(dir_ / "absent.fwc"), 0);
    // A directory gives its own result, -2, while an absent file gives 0; neither shows a message.
    EXPECT_EQ(ValidateProfileFile(dir_), -2);
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(ProfileStoreTest, CacheFileLivesInTheDataFolderForEveryProfile) {
    const fs::path cache = dir_ / "data" / "share" / "Pellmark" / "$Profile0";
    // The index makes no difference to the path: all profiles share one cache file.
    for (int index : {0, 1, 2}) EXPECT_EQ(ProfileFilePath(index), cache);
    EXPECT_TRUE(EnsureDataFolder());
    EXPECT_TRUE(fs::is_directory(cache.parent_path()));

    // Before the first keyboard connection the cache does not exist and is not created.
    EXPECT_EQ(SaveCurrentProfile(true), 0);
    EXPECT_FALSE(fs::exists(cache));
    ASSERT_EQ(MakeDefaultImage(cache), 1);
    {
        // The scope releases the lock before SaveCurrentProfile is called below.
        std::lock_guard lock(workingLock);
        Working().image->entries[3].kind = KindDisabled;
    }
    EXPECT_EQ(SaveCurrentProfile(true), 1);
    std::lock_guard lock(workingLock);
    // The configuration is emptied first, so the disabled entry found afterwards must come from
    // the cache file.
    ClearStringPool();
    FreeMacroTable();
    FreeImage();
    EXPECT_EQ(LoadImageFile(cache), 1);
    EXPECT_EQ(Working().image->entries[3].kind, KindDisabled);
}

TEST_F(ProfileStoreTest, SaveAndLoadRoundTripByteForByte) {
    const fs::path file = dir_ / "backup.fwc";
    {
        std::lock_guard lock(workingLock);
        // Entry 40 is given a kind that uses a string, so the text below is packed into the string
        // area with it.
        Working().image->entries[40].kind = KindLaunchProgram;
        SetEntryString(40, u"/bin/true");
        MacroRecord m = NewMacro(u"m", 1);
        m.isNew = 0;
        m.actionCount = 1;
        m.actions[0] = {10, 0x1E, 0};
        ReplaceMacroTable({m});
        Working().image->header.deviceBlock[6] = 0x1234;  // carried through unchanged
    }
    ASSERT_TRUE(SaveConfigToFile(true, file));
    const std::string saved = test::ReadBytes(file);
    // One image, one macro record and the string: "/bin/true" is 9 characters, 18 bytes, plus 2
    // for its NUL.
    EXPECT_EQ(saved.size(), 32832u + 16512 + 20);
    EXPECT_EQ(ValidateProfileFile(file), 1);

    std::lock_guard lock(workingLock);
    ClearStringPool();
    FreeMacroTable();
    FreeImage();
    ASSERT_EQ(LoadImageFile(file), 1);
    EXPECT_EQ(Working().pool.slots[40].text, u"/bin/true");
    // The test holds workingLock here and passes false; the saves made without the lock pass true.
    // Saving what was just loaded must give the same bytes, so neither direction may drop or
    // reorder anything.
    ASSERT_TRUE(SaveConfigToFile(false, dir_ / "again.fwc"));
    EXPECT_EQ(test::ReadBytes(dir_ / "again.fwc"), saved);
}

// A valid file whose 2048 text entries all point at one long string: each entry may not get its
// own copy of it, nor may the search for its end run over the area again for every entry.
TEST_F(ProfileStoreTest, OneStringSharedByEveryEntryUnpacksOnce) {
    // With its NUL the string takes 65536 bytes; a copy for each of 2048 entries would come to 128
    // MB.
    constexpr uint32_t kChars = 32767;
    WorkingConfig shared;
    shared.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*shared.image);
    for (KeyEntry& e : shared.image->entries) e.kind = KindTextBlock;
    shared.pool.slots[0] = {std::u16string(kChars, u'x'), 2 * kChars + 2};
    // The pool is filled by hand here, so its total has to be set to match the slot.
    shared.pool.totalBytes = 2 * kChars + 2;
    std::string bytes;
    ASSERT_TRUE(EncodeProfileFile(shared, bytes));
    // Point every entry at the string at offset 0 (a file written by someone else).
    for (int i = 0; i < kEntryCount; ++i) {
        const uint32_t zero = 0;
        std::memcpy(bytes.data() + sizeof(ImageHeader) + i * sizeof(KeyEntry) + offsetof(KeyEntry, value), &zero, 4);
    }
    const fs::path file = dir_ / "shared.fwc";
    test::WriteBytes(file, bytes);
    ASSERT_EQ(ValidateProfileFile(file), 1);

    WorkingConfig loaded;
    ASSERT_EQ(LoadProfileFile(file, loaded), 1);
    // The total counts the string once, however many entries point at it.
    EXPECT_EQ(loaded.pool.totalBytes, 2 * kChars + 2);
    EXPECT_EQ(loaded.pool.slots[0].text.size(), kChars);
    // Summing over all slots shows that the text was unpacked into slot 0 and nowhere else.
    size_t unpacked = 0;
    for (const StringSlot& slot : loaded.pool.slots) unpacked += slot.text.size();
    EXPECT_EQ(unpacked, kChars);

    // The writer never makes a file the reader would refuse.
    shared.pool.slots[0] = {std::u16string(kMaxStringAreaBytes / 2, u'x'), kMaxStringAreaBytes + 2};
    shared.pool.totalBytes = kMaxStringAreaBytes + 2;
    std::string tooMuch;
    EXPECT_FALSE(EncodeProfileFile(shared, tooMuch));
    EXPECT_TRUE(tooMuch.empty());
}

// Only the fileSize bytes are read; a file longer than the largest valid profile file is
// refused without being read (a valid header padded to 1 GB).
TEST_F(ProfileStoreTest, OnlyTheBytesTheHeaderAnnouncesAreRead) {
    const std::string good = FileWithMacros(1);
    const fs::path padded = dir_ / "padded.fwc";
    test::WriteBytes(padded, good + std::string(4096, 'X'));
    ProfileFileRead read = ReadProfileFile(padded, true);
    EXPECT_EQ(read.result, 1);
    // The 4096 bytes of padding lie past fileSize and must not appear in the result.
    EXPECT_EQ(read.bytes, good);

    const fs::path huge = dir_ / "huge.fwc";
    test::WriteBytes(huge, good);
    fs::resize_file(huge, uint64_t{1} << 30);  // sparse: no disk and no time to write
    read = ReadProfileFile(huge, true);
    // An oversized file is refused with a flag of its own and no bytes; validating it also gives 0
    // and shows no message.
    EXPECT_EQ(read.result, 0);
    EXPECT_TRUE(read.tooLarge);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(ValidateProfileFile(huge), 0);
    EXPECT_TRUE(ui_.boxes.empty());
    // The limit is inclusive: a file of exactly kMaxProfileFileBytes passes, its extra bytes
    // ignored like other trailing ones.
    fs::resize_file(huge, kMaxProfileFileBytes);
    EXPECT_EQ(ValidateProfileFile(huge), 1);
}

TEST_F(ProfileStoreTest, LoadOfAMissingOrTinyFileLeavesTheWorkingConfigAlone) {
    test::WriteBytes(dir_ / "tiny.fwc", "DF");
    std::lock_guard lock(workingLock);
    // Comparing the address shows that the image was not even replaced by an equal one.
    const ConfigImage* before = Working().image.get();
    EXPECT_EQ(LoadImageFile(dir_ / "absent.fwc"), 0);
    EXPECT_EQ(LoadImageFile(dir_ / "tiny.fwc"), 0);
    EXPECT_EQ(Working().image.get(), before);
}

// A save that cannot finish leaves the previous file as it was, reports failure and leaves no
// temporary file behind.
TEST_F(ProfileStoreTest, FailedSavesKeepThePreviousFile) {
    const fs::path file = dir_ / "keep.fwc";
    // The earlier file is a bare image of 32832 bytes, which fits under the limit set below.
    ASSERT_EQ(MakeDefaultImage(file), 1);
    const std::string before = test::ReadBytes(file);
    {
        std::lock_guard lock(workingLock);
        std::vector<MacroRecord> macros(3);
        // Three macros bring the new file to 32832 + 3 * 16512 = 82368 bytes, so writing it must
        // cross the 40000-byte limit.
        for (uint16_t i = 0; i < 3; ++i) macros[i] = NewMacro(u"x", static_cast<uint16_t>(i + 1));
        ReplaceMacroTable(std::move(macros));
    }
    // The disk fills up part way: the write fails with EFBIG instead of a signal.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be put back
    // without privileges.
    small.rlim_cur = 40000;
    // The signal is ignored before the limit drops, because its default action would end the test
    // process.
    auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = SaveConfigToFile(true, file);
    // The limit is restored before anything is checked, so later writes by the process are not cut
    // short.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(test::ReadBytes(file), before);

    // Nothing to save (no image): the file is not touched either.
    FreeImage();
    EXPECT_FALSE(SaveConfigToFile(true, file));
    EXPECT_EQ(test::ReadBytes(file), before);
    EXPECT_FALSE(SaveConfigToFile(true, dir_ / "no-such-folder" / "x.fwc"));
    // Names that start with a dot are taken as temporary files, and none may remain after the
    // three failed saves.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left behind: " << e.path();
}

TEST_F(ProfileStoreTest, ProfilesSettings) {
    EXPECT_EQ(ReadFlip(), 0);
    // Toggling stores the new value as well as returning it, as the read below confirms.
    EXPECT_EQ(ToggleFlip(), 1);
    EXPECT_EQ(ReadString(kProfilesKey, "Flip"), "1");
    EXPECT_EQ(ToggleFlip(), 0);
    // A value other than 0 or 1 is not stored as given: 5 ends up as "0".
    WriteFlip(5);
    EXPECT_EQ(ReadString(kProfilesKey, "Flip"), "0");

    // PROFILE00 holds the count and the paths follow from PROFILE01, so five paths fill 01 to 05
    // and 06 stays absent.
    ASSERT_TRUE(StoreProfileRows({"/a/1.fwc", "/a/2.fwc", "/a/3.fwc", "/a/4.fwc", "/b/5.fwc"}));
    EXPECT_EQ(ReadString(kProfilesKey, "PROFILE00"), "5");
    EXPECT_EQ(ReadString(kProfilesKey, "PROFILE01"), "/a/1.fwc");
    EXPECT_EQ(ReadString(kProfilesKey, "PROFILE05"), "/b/5.fwc");
    EXPECT_FALSE(ReadString(kProfilesKey, "PROFILE06"));
}

}  // namespace
}  // namespace keyvane
