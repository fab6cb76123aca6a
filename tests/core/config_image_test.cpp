#include "model/config_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/profile_file.h"
#include "support/fake_uploader.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

using test::WorkingConfigTest;

// Copies the raw bytes with an explicit length, because the header contains zero bytes that would
// end an ordinary C string.
std::string HeaderBytes(const ConfigImage& image) {
    return std::string(reinterpret_cast<const char*>(&image.header), sizeof image.header);
}

TEST(ConfigImage, DefaultImageHasAFreshFilesHeaderAndFactoryEntries) {
    ConfigImage image;
    std::memset(&image, 0xAB, sizeof image);
    BuildDefaultImage(image);
    // magic, header length, version 3.1, fileSize 32832, 2048 entries, no macros or strings,
    // reserved and flag zero, checksum, then the default device block.
    const unsigned char expected[64] = {
        0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x76,
        0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
        0x45, 0x0C, 0x6C, 0x76, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(HeaderBytes(image), std::string(reinterpret_cast<const char*>(expected), 64));
    EXPECT_EQ(image.header.checksum, HeaderChecksum(image.header));

    for (int i = 0; i < kEntryCount; ++i) {
        const KeyEntry& e = image.entries[i];
        uint16_t aux = 0;
        if (i >= 256 && i < 265) aux = static_cast<uint16_t>(0x0301 + i - 256);
        if (i >= 265 && i < 274) aux = static_cast<uint16_t>(0x1301 + i - 265);
        ASSERT_TRUE(e.kind == 0 && e.aux == aux && e.value == 0 && e.colourFlag == 0 && e.reserved == 0)
            << "entry " << i;
    }
}

TEST(ConfigImage, EntryIndexAndProfileBlocks) {
    // A profile takes 512 entries, so the index is the profile times 512 plus the slot: 2 * 512 +
    // 28 = 1052.
    EXPECT_EQ(EntryIndex(2, 0x1C), 1052);  // Enter in profile 2
    EXPECT_EQ(EntryIndex(1, 267), 779);    // G3 of bank B in profile 1

    ConfigImage image;
    // The pattern makes any untouched 16-bit field read 0x1111, so a write outside block 1, which
    // spans 512 to 1023, shows at its neighbours 511 and 1024.
    std::memset(&image, 0x11, sizeof image);
    InitProfileBlock(image, 1);
    EXPECT_EQ(image.entries[511].kind, 0x1111);  // block 0 untouched
    EXPECT_EQ(image.entries[512].kind, 0);
    EXPECT_EQ(image.entries[512 + 256].aux, 0x0301);
    EXPECT_EQ(image.entries[512 + 273].aux, 0x1309);
    EXPECT_EQ(image.entries[512 + 274].aux, 0);
    EXPECT_EQ(image.entries[1024].kind, 0x1111);  // block 2 untouched
}

TEST(ConfigImage, RefreshHeaderKeepsDeviceBlockAndEntries) {
    ConfigImage image;
    BuildDefaultImage(image);
    // Values a default image would not have, so that what RefreshHeader resets can be told from
    // what it must keep.
    image.header.deviceBlock[7] = 0xDEADBEEF;
    image.header.flag = 1;
    image.header.reserved2 = 9;
    image.entries[5].kind = KindDisabled;
    RefreshHeader(image, 2, 12);
    // Each macro record adds 16512 bytes: 32832 + 33024 + 12 = 65868.
    EXPECT_EQ(image.header.fileSize, 32832u + 2 * 16512 + 12);
    EXPECT_EQ(image.header.macroCount, 2);
    EXPECT_EQ(image.header.stringBytes, 12u);
    EXPECT_EQ(image.header.flag, 0);
    EXPECT_EQ(image.header.reserved2, 0u);
    EXPECT_EQ(image.header.checksum, HeaderChecksum(image.header));
    EXPECT_EQ(image.header.deviceBlock[7], 0xDEADBEEFu);
    EXPECT_EQ(image.entries[5].kind, KindDisabled);
}

// Adds nothing to the fixture, but gives these tests a suite name of their own.
class StringPoolTest : public WorkingConfigTest {};

TEST_F(StringPoolTest, PackingPlacesStringsInEntryOrderAndRoundTrips) {
    std::lock_guard lock(workingLock);
    WorkingConfig& w = Working();
    w.image->entries[700].kind = KindTextBlock;
    w.image->entries[10].kind = KindLaunchProgram;
    // The higher entry gets its string first, so the offsets checked below show that packing
    // follows the entry index, not the order of the calls.
    ASSERT_TRUE(SetEntryString(700, u"ab"));
    ASSERT_TRUE(SetEntryString(10, u"ab"));
    // A string left behind by an entry that is no longer kind 3 or 6 keeps its bytes in the
    // total but is not packed: the area ends in zeros.
    ASSERT_TRUE(SetEntryString(20, u"zzzz"));
    w.image->entries[30].kind = KindTextBlock;  // kind 6 without a string

    std::string file;
    ASSERT_TRUE(WriteImageFile(file));
    // A string takes two bytes per character plus a two-byte terminator, so "ab" needs 6: entry 10
    // starts at 0 and entry 700 at 6. The total adds the 10 bytes of "zzzz", 6 + 6 + 10 = 22.
    EXPECT_EQ(w.image->entries[10].value, 0u);
    EXPECT_EQ(w.image->entries[700].value, 6u);
    EXPECT_EQ(w.image->entries[30].value, 22u);  // just past the area: loads as no string
    EXPECT_EQ(w.image->header.stringBytes, 22u);
    ASSERT_EQ(file.size(), 32832u + 22);
    EXPECT_EQ(file.substr(32832), std::string("a\0b\0\0\0a\0b\0\0\0", 12) + std::string(10, '\0'));

    WorkingConfig loaded;
    ASSERT_EQ(DecodeProfileFile(file, loaded), 1);
    // Loading counts only strings an entry refers to, so the 10 left-over bytes disappear from the
    // total.
    EXPECT_EQ(loaded.pool.totalBytes, 12u);
    EXPECT_EQ(loaded.pool.slots[10].text, u"ab");
    EXPECT_EQ(loaded.pool.slots[700].text, u"ab");
    EXPECT_EQ(loaded.pool.slots[700].byteLength, 6u);
    EXPECT_EQ(loaded.pool.slots[30].byteLength, 0u);
    EXPECT_EQ(loaded.pool.slots[20].byteLength, 0u);

    ReleaseEntryString(10);
    ReleaseEntryString(10);  // an empty slot is left alone
    // 22 - 6 = 16: the second release must not subtract the length again.
    EXPECT_EQ(w.pool.totalBytes, 16u);
}

// A file with one kind-6 entry whose value is given; the area holds "xy" at 0 and "abc" at 6.
std::string FileWithString(uint32_t value, std::string area) {
    WorkingConfig c;
    c.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*c.image);
    std::string file;
    // EXPECT is used because an ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(EncodeProfileFile(c, file));
    ConfigImage image;
    std::memcpy(&image, file.data(), sizeof image);
    image.entries[100].kind = KindTextBlock;
    image.entries[100].value = value;
    image.entries[101].kind = KindLaunchProgram;
    image.entries[101].value = 0;
    // Has to come after the size of the area is known and before the bytes are copied out, so that
    // the header's sizes and checksum agree with the altered file.
    RefreshHeader(image, 0, static_cast<uint32_t>(area.size()));
    return std::string(reinterpret_cast<const char*>(&image), sizeof image) + area;
}

TEST(ProfileFileStrings, OffsetsAreCheckedAgainstTheArea) {
    // The length is given because of the zero bytes: "xy" fills 0 to 5 and "abc" fills 6 to 13, 14
    // bytes in all.
    const std::string area("x\0y\0\0\0a\0b\0c\0\0\0", 14);
    struct Case {
        const char* what;
        uint32_t value;
        std::string area;
        std::u16string expected;  // empty: the slot stays empty
    };
    const Case cases[] = {
        {"an odd offset reads from the even byte below", 7, area, u"abc"},
        {"offset at the end of the area", 14, area, u""},
        {"offset far outside", 0xFFFFFFF0, area, u""},
        {"no terminator inside the area", 6, area.substr(0, 12), u""},
    };
    // An unusable offset costs only its own string: decoding still reports 1, and entry 101 reads
    // "xy" at offset 0 in every case.
    for (const Case& c : cases) {
        WorkingConfig loaded;
        EXPECT_EQ(DecodeProfileFile(FileWithString(c.value, c.area), loaded), 1) << c.what;
        EXPECT_EQ(loaded.pool.slots[100].text, c.expected) << c.what;
        EXPECT_EQ(loaded.pool.slots[100].byteLength, c.expected.empty() ? 0u : 2 * c.expected.size() + 2) << c.what;
        EXPECT_EQ(loaded.pool.slots[101].text, u"xy") << c.what << ": the other entry still loads";
    }
}

TEST(ProfileFileDecode, ShortFilesLoadOnlyWhatIsThere) {
    WorkingConfig c;
    c.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*c.image);
    c.macros.records.resize(2);
    std::memset(c.macros.records.data(), 0, 2 * sizeof(MacroRecord));
    c.macros.records[0].id = 1;
    c.macros.records[1].id = 2;
    c.image->entries[3].kind = KindTextBlock;
    // The slot is filled directly instead of through SetEntryString, so its length, 2 * 2 + 2 = 6,
    // and the pool's total have to be set by hand.
    c.pool.slots[3] = {u"hi", 6};
    c.pool.totalBytes = 6;
    std::string file;
    ASSERT_TRUE(EncodeProfileFile(c, file));
    ASSERT_EQ(file.size(), 32832u + 2 * 16512 + 6);

    struct Case {
        size_t length;
        int result;
        size_t macros;
        bool hasString;
    };
    // Result 1 needs the complete file, but a result of 0 can still leave a partly filled
    // configuration. In the third case one whole macro record fits, and the 100 bytes of the
    // second are ignored.
    const Case cases[] = {
        {file.size(), 1, 2, true},
        {file.size() - 1, 0, 2, false},  // the string's terminator is cut off
        {32832 + 16512 + 100, 0, 1, false},
        {32832, 0, 0, false},
    };
    for (const Case& k : cases) {
        WorkingConfig loaded;
        EXPECT_EQ(DecodeProfileFile(std::string_view(file).substr(0, k.length), loaded), k.result) << k.length;
        ASSERT_TRUE(loaded.image) << k.length;
        EXPECT_EQ(loaded.macros.records.size(), k.macros) << k.length;
        EXPECT_EQ(loaded.pool.slots[3].byteLength != 0, k.hasString) << k.length;
    }
    // One byte short of header and entries, nothing is loaded and no image is created, so callers
    // cannot rely on one after a result of 0.
    WorkingConfig untouched;
    EXPECT_EQ(DecodeProfileFile(std::string_view(file).substr(0, 32831), untouched), 0);
    EXPECT_FALSE(untouched.image);
}

TEST(ProfileFileDecode, MacroCountAboveTheLimitLoadsAtMostOneHundred) {
    WorkingConfig c;
    c.image = std::make_unique<ConfigImage>();
    BuildDefaultImage(*c.image);
    c.macros.records.resize(100);
    std::string file;
    ASSERT_TRUE(EncodeProfileFile(c, file));
    // Room for a 101st record is really there, so the cap of 100 cannot come from a short file.
    file.append(sizeof(MacroRecord), '\0');
    ConfigImage header;
    std::memcpy(&header, file.data(), sizeof header);
    RefreshHeader(header, 101, 0);
    std::memcpy(file.data(), &header, sizeof header);
    WorkingConfig loaded;
    EXPECT_EQ(DecodeProfileFile(file, loaded), 0);
    EXPECT_EQ(loaded.macros.records.size(), 100u);
}

class CommitSnapshotTest : public WorkingConfigTest {};

TEST_F(CommitSnapshotTest, BuildsTheSnapshotAndHandsItToTheUpload) {
    std::lock_guard lock(workingLock);
    WorkingConfig& w = Working();
    w.image->entries[5].kind = KindTextBlock;
    ASSERT_TRUE(SetEntryString(5, u"abc"));
    std::vector<MacroRecord> macros(2);
    macros[0] = NewMacro(u"one", 7);
    macros[1] = NewMacro(u"two", 9);
    ASSERT_TRUE(ReplaceMacroTable(std::move(macros)));
    w.image->header.flag = 1;  // refreshed in the snapshot only

    // The upload looks macros up by id on the same thread while holding snapshotLock.
    class Checking final : public Uploader {
    public:
        UploadOutcome Upload(const UploadSnapshot& s, bool allProfiles) override {
            ++calls;
            EXPECT_TRUE(allProfiles);
            EXPECT_EQ(&s, &Snapshot());
            EXPECT_EQ(MacroIndexById(9), 1);
            EXPECT_FALSE(test::ConfigurationLocksFree());
            EXPECT_EQ(s.image->header.macroCount, 2);
            EXPECT_EQ(s.image->header.stringBytes, 8u);
            EXPECT_EQ(s.image->header.flag, 0);
            EXPECT_EQ(s.macros.size(), 2u);
            EXPECT_EQ(s.stringBytes, 8u);
            EXPECT_EQ(std::string(s.strings.begin(), s.strings.end()), std::string("a\0b\0c\0\0\0", 8));
            UploadOutcome written;
            written.status = UploadStatus::Written;
            return written;
        }
        int calls = 0;
    } checking;
    EXPECT_TRUE(CommitSnapshot(checking, true).written());
    EXPECT_EQ(checking.calls, 1);
    EXPECT_EQ(w.image->header.flag, 1);
    EXPECT_EQ(MacroBudget().withoutNames, 16u + 4 + 4 + 4);

    // Without a working image nothing is handed on.
    FreeImage();
    EXPECT_EQ(CommitSnapshot(checking, false).status, UploadStatus::NothingToUpload);
    EXPECT_EQ(checking.calls, 1);
}

}  // namespace
}  // namespace keyvane
