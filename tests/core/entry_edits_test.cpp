#include "model/entry_edits.h"

#include <gtest/gtest.h>

#include "device/apply_config.h"
#include "model/key_button_map.h"
#include "model/profile_store.h"
#include "support/fake_uploader.h"
#include "support/temp_folder.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

using test::WorkingConfigTest;

TEST(EntryOfButton, FindsTheSlotAndTheColourFlagOfEveryKindOfButton) {
    struct Case {
        const char* name;
        int controlId;
        int bank;
        int slot;
        int flag;
    };
    // G and macro buttons take nine slots per bank from 256, and their flag is the slot minus 256.
    // G3 in bank B is 256 + 9 + 2 = 267 with flag 11. G6 has the control id 1140, not 1005, so ids
    // cannot simply be counted on from G1.
    const Case cases[] = {
        {"A", 1058, 0, 0x1E, KeyButtonIndexFromControl(1058)},
        {"A, bank B changes nothing", 1058, 1, 0x1E, KeyButtonIndexFromControl(1058)},
        {"F1", 1010, 0, 0x3B, 0},
        {"G1 bank A", 1000, 0, 256, 0},
        {"G5 bank A", 1004, 0, 260, 4},
        {"G6 bank A", 1140, 0, 261, 5},
        {"G3 bank B", 1002, 1, 267, 11},
        {"macro button bank A", 1007, 0, 264, 8},
        {"macro button bank B", 1007, 1, 273, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = EntryOfButton(c.controlId, c.bank);
        // Stops the test here, because the lines below dereference the result.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->slot, c.slot);
        EXPECT_EQ(entry->flagPosition, c.flag);
    }
    for (int other : {1016, 1021, 1174, 1006, 0})  // D buttons, Fn, Apply
        EXPECT_FALSE(EntryOfButton(other, 0)) << other;
}

TEST(EntryEdits, AssignmentsKeepTheColourFlagAndTheReservedWord) {
    // The flag and the reserved word start out nonzero, so an assignment that cleared the whole
    // entry would show.
    KeyEntry entry{KindDefault, 0x0301, 0, 1, 0xCAFE};
    WriteEntryAction(entry, KindPlayMacro, 3, 42);
    EXPECT_EQ(entry.kind, KindPlayMacro);
    EXPECT_EQ(entry.aux, 3);
    EXPECT_EQ(entry.value, 42u);
    EXPECT_EQ(entry.colourFlag, 1u);
    EXPECT_EQ(entry.reserved, 0xCAFEu);

    // Both ends of the range 256 to 273 have an identifier; the slots just outside it give 0.
    EXPECT_EQ(GIdentifierOfSlot(256), 0x0301);
    EXPECT_EQ(GIdentifierOfSlot(273), 0x1309);
    EXPECT_EQ(GIdentifierOfSlot(255), 0);
    EXPECT_EQ(GIdentifierOfSlot(274), 0);
}

TEST_F(WorkingConfigTest, ColourFlagToggleChangesOnlyThatEntrysFlag) {
    Working().image->entries[EntryIndex(1, 5)] = KeyEntry{KindKey, 7, 0x30, 0, 9};
    EXPECT_EQ(ToggleColourFlag(1, 5), 1u);
    const KeyEntry& e = Working().image->entries[EntryIndex(1, 5)];
    EXPECT_EQ(e.colourFlag, 1u);
    EXPECT_EQ(e.kind, KindKey);
    EXPECT_EQ(e.value, 0x30u);
    EXPECT_EQ(e.reserved, 9u);
    // The same slot under the other first index must not change.
    EXPECT_EQ(Working().image->entries[EntryIndex(0, 5)].colourFlag, 0u);
    EXPECT_EQ(ToggleColourFlag(1, 5), 0u);
    EXPECT_FALSE(ToggleColourFlag(4, 5));
    EXPECT_FALSE(ToggleColourFlag(0, 512));
}

class EditsWithFiles : public WorkingConfigTest {
protected:
    // Must be declared before dataHome, which is built from its path; members are destroyed in
    // reverse, so the variable goes before the folder.
    test::TempFolder home;
    test::ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
};

TEST_F(EditsWithFiles, DiscardingEditsReloadsTheProfileFile) {
    ASSERT_TRUE(EnsureDataFolder());
    Working().image->entries[EntryIndex(0, 0x1E)] = KeyEntry{KindDisabled, 0, 0, 0, 0};
    ASSERT_TRUE(SaveConfigToFile(true, ProfileFilePath(0)));
    // Differs from the saved entry in both kind and flag, so the checks below prove that both came
    // back from the file.
    Working().image->entries[EntryIndex(0, 0x1E)] = KeyEntry{KindKey, 0, 0x30, 1, 0};
    EXPECT_EQ(DiscardEdits(0), 1);
    EXPECT_EQ(Working().image->entries[EntryIndex(0, 0x1E)].kind, KindDisabled);
    EXPECT_EQ(Working().image->entries[EntryIndex(0, 0x1E)].colourFlag, 0u);
}

TEST_F(EditsWithFiles, DiscardingWithoutAProfileFileLeavesADefaultImage) {
    Working().image->entries[EntryIndex(0, 0x1E)].kind = KindDisabled;
    // 0 reports that no file was loaded, but the disabled entry is still dropped in favour of a
    // default image.
    EXPECT_EQ(DiscardEdits(0), 0);
    ASSERT_TRUE(Working().image) << "the editors always need an image";
    EXPECT_EQ(Working().image->entries[EntryIndex(0, 0x1E)].kind, KindDefault);
    EXPECT_EQ(DiscardEdits(-1), 0);
}

TEST_F(EditsWithFiles, ApplySucceedsOnlyWhenTheFileAndTheWholeUploadAreWritten) {
    struct Case {
        const char* name;
        bool cacheFileExists;
        UploadStatus upload;
        bool ok;
    };
    const Case cases[] = {
        {"both written", true, UploadStatus::Written, true},
        {"no cache file yet", false, UploadStatus::Written, false},
        {"keyboard gone", true, UploadStatus::KeyboardGone, false},
        {"keyboard did not keep it", true, UploadStatus::NotKept, false},
        {"keyboard refused a command", true, UploadStatus::CommandFailed, false},
    };
    test::FakeUploader uploader;
    ASSERT_TRUE(EnsureDataFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ProfileFilePath(0));
        if (c.cacheFileExists) {
            ASSERT_EQ(MakeDefaultImage(ProfileFilePath(0)), 1);
        }
        uploader.calls.clear();
        uploader.outcome.status = c.upload;
        const ApplyOutcome result = ApplyWorkingConfig();
        EXPECT_EQ(result.save, c.cacheFileExists ? 1 : 0);
        EXPECT_EQ(result.upload.status, c.upload);
        EXPECT_EQ(result.ok(), c.ok);
        ASSERT_EQ(uploader.calls.size(), 1u);
        EXPECT_FALSE(uploader.calls[0].allProfiles) << "Apply writes the active profile only";
        EXPECT_FALSE(uploader.calls[0].locksFree);
    }
}

// Apply reaches a keyboard only through the uploader the start code set.
TEST_F(EditsWithFiles, ApplyWithNoUploaderSetUploadsNothing) {
    ASSERT_TRUE(EnsureDataFolder());
    ASSERT_EQ(MakeDefaultImage(ProfileFilePath(0)), 1);
    const ApplyOutcome result = ApplyWorkingConfig();
    EXPECT_EQ(result.save, 1);
    EXPECT_EQ(result.upload.status, UploadStatus::NothingToUpload);
    EXPECT_FALSE(result.ok());
}

}  // namespace
}  // namespace keyvane
