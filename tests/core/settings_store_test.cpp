/*
 * Checks the typed settings store by writing values through its functions and reading them back
 * from a real settings.ini. The fixture points XDG_CONFIG_HOME at a fresh temporary folder, so a
 * test starts with no store and can reuse the same keys. The damage test writes the file's text by
 * hand instead, to put malformed entries before the readers. The last test reaches the same store
 * through the record-delays helpers and then looks at the stored string directly.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "model/profile_settings.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

// The order of the fields matters: configHome is built from config.path(), so the folder must be
// declared first.
class SettingsStoreTest : public ::testing::Test {
  protected:
    test::TempFolder config;
    test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().string()};
};

TEST_F(SettingsStoreTest, ValuesKeepTheirTypes) {
    EXPECT_FALSE(ReadDword(kPellmarkKey, kLanguageIdValue));  // no store yet
    ASSERT_TRUE(WriteDword(kPellmarkKey, kLanguageIdValue, 1045));
    ASSERT_TRUE(WriteString(kProfilesKey, "Flip", "1"));
    // The largest 32-bit value must come back as a value, not as a failed read.
    ASSERT_TRUE(WriteDword(kProfilesKey, "Big", 0xFFFFFFFF));

    EXPECT_EQ(ReadDword("software\\PELLMARK", "DWLANGUAGEID"), 1045u);  // names ignore case
    EXPECT_EQ(ReadDword(kProfilesKey, "Big"), 0xFFFFFFFFu);
    EXPECT_EQ(ReadString(kProfilesKey, "flip"), "1");
    EXPECT_FALSE(ReadString(kPellmarkKey, kLanguageIdValue));  // a DWORD is not a string
    EXPECT_FALSE(ReadDword(kProfilesKey, "Flip"));             // nor a string a DWORD
    EXPECT_FALSE(ReadDword(kPellmarkKey, "Other"));

    ASSERT_TRUE(WriteString(kPellmarkKey, kLanguageIdValue, "x"));  // replaces the DWORD
    EXPECT_FALSE(ReadDword(kPellmarkKey, kLanguageIdValue));
    EXPECT_EQ(ReadString(kPellmarkKey, kLanguageIdValue), "x");

    EXPECT_EQ(SettingsFile(), config.path() / "Pellmark" / "settings.ini");
    struct stat info {};
    ASSERT_EQ(stat(SettingsFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, AnyNameAndStringReadsBackAsWritten) {
    // Names and values come from language texts and file dialogs: nothing in them may change
    // the store's structure or be lost.
    const std::string values[] = {
        "",
        "  blanks around  ",
        "/home/u/My \"profiles\"/a=b;c.fwc",
        "line\nbreak\r\n[Software\\Pellmark]\ndwLanguageId=dword:0x00000409",
        std::string("nul\0inside", 10),
        "not utf-8 \xFF\xC3",
        "Zażółć \\x41 \\",
        std::string(5000, 'x'),
    };
    // Six names serve eight values, so values 6 and 7 overwrite names 0 and 1; each value is
    // therefore read back before the next write.
    const std::string names[] = {"Nagrywaj opóźnienia", " = [x] ; ", "%41", "", "a\nb", "\xFF"};
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string& name = names[i % std::size(names)];
        SCOPED_TRACE(i);
        ASSERT_TRUE(WriteString(kProfilesKey, name, values[i]));
        EXPECT_EQ(ReadString(kProfilesKey, name), values[i]);
    }
    // The fourth value holds text shaped like a section and a DWORD entry. Had its line breaks
    // reached the file raw, this read would find 0x409.
    EXPECT_FALSE(ReadDword(kPellmarkKey, kLanguageIdValue));
    EXPECT_FALSE(ReadString(kProfilesKey, "A"));  // "%41" is not "A"
}

TEST_F(SettingsStoreTest, DamagedEntriesReadAsAbsentAndCanBeRewritten) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    // Each entry breaks one rule: no digits, more than 32 bits, no 0x, no closing quote, an
    // unknown escape, no type, a bare quote inside, and a one-digit \x escape.
    test::WriteBytes(SettingsFile(),
                     "[Software\\Pellmark]\n"
                     "a=dword:0x\nb=dword:0x123456789\nc=dword:12\nd=sz:\"open\ne=sz:\"bad\\q\"\nf=1033\n"
                     "g=sz:\"a\"b\"\nh=sz:\"\\x4\"\n");
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadDword(kPellmarkKey, name));
        EXPECT_FALSE(ReadString(kPellmarkKey, name));
    }
    ASSERT_TRUE(WriteDword(kPellmarkKey, "f", 7));
    EXPECT_EQ(ReadDword(kPellmarkKey, "f"), 7u);
}

TEST_F(SettingsStoreTest, SeveralThreadsWriteWithoutLosingValues) {
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (uint32_t i = 0; i < 10; ++i) {
                // Thread t owns the names from v(10t) to v(10t+9), so t = 3 writes v30 to v39. No
                // name is written twice, and a missing one means that one thread's save undid
                // another's.
                WriteDword(kProfilesKey, "v" + std::to_string(t * 10 + i), t * 10 + i);
                ReadDword(kProfilesKey, "v0");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (uint32_t v = 0; v < 40; ++v) EXPECT_EQ(ReadDword(kProfilesKey, "v" + std::to_string(v)), v);
}

TEST_F(SettingsStoreTest, RecordDelaysOptionReadsOnlyZeroOrOneAndRepairsOtherValues) {
    EXPECT_EQ(ReadRecordDelays("RecordDelays"), 0);  // absent
    EXPECT_FALSE(ReadString(kProfilesKey, "RecordDelays")) << "reading alone stores nothing";
    ASSERT_TRUE(WriteRecordDelays("RecordDelays", 1));
    EXPECT_EQ(ReadRecordDelays("RecordDelays"), 1);
    // Neither "0" nor "1": the next read returns 0 and also stores "0" in place of this text.
    ASSERT_TRUE(WriteString(kProfilesKey, "RecordDelays", "yes"));
    EXPECT_EQ(ReadRecordDelays("RecordDelays"), 0);
    EXPECT_EQ(ReadString(kProfilesKey, "RecordDelays"), "0");
}

}  // namespace
}  // namespace keyvane
