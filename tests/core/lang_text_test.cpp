/*
 * Checks how a text is found for a language: an index picks the ini file in the program folder,
 * and the stored id, or else the system locale, decides the index. The fixture writes two small
 * language files and redirects the program and settings folders to temporary ones, so its tests
 * start with no language stored. The remaining tests do without the fixture and cover the built
 * language files, the broadcast of a language change and the mapping of locale names to ids.
 */
#include "model/lang_text.h"

#include <gtest/gtest.h>

#include "model/text_format.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/system_locale.h"
#include "platform/window_messages.h"
#include "support/recording_ui.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

using namespace std::string_literals;
using test::ScopedEnv;
using test::TempFolder;

// A program folder with both language files and an empty per-user settings store.
class LangTextTest : public ::testing::Test {
  protected:
    // The English file is plain bytes and the Polish one UTF-16LE with a byte order mark, so
    // reading both covers both decodings. The Polish file holds nothing but MAIN_CAPTION.
    LangTextTest() {
        test::WriteBytes(program / "Lang0409.ini",
                         "[TEXT]\nMAIN_CAPTION=Keyboard\nEMPTY=\n[LIGHT]\nSpeed=Speed\n[MODE]\n254=User\n");
        // The s suffix keeps the full length; as a plain literal the text would end at its first
        // NUL, right after the opening bracket. The bytes 05 01 are U+0105, low byte first.
        test::WriteBytes(program / "Lang0415.ini",
                         "\xFF\xFE"
                         "[\0T\0E\0X\0T\0]\0\n\0M\0A\0I\0N\0_\0C\0A\0P\0T\0I\0O\0N\0=\0K\0l\0a\0w\0i\0"
                         "\x05\x01"
                         "t\0u\0r\0a\0\n\0"s);  // "Klawiątura" in UTF-16LE
    }

    // Emplace destroys an earlier override before it sets the new one, so this can be called in a
    // loop. LC_ALL is used because it outranks LC_MESSAGES and LANG.
    void SetLocale(const char* locale) { lcAll.emplace("LC_ALL", locale); }

    // Both folders must be declared before the overrides that take their paths.
    TempFolder program;
    TempFolder config;
    ScopedEnv programDir{"KEYVANE_PROGRAM_DIR", program.path().string()};
    ScopedEnv configHome{"XDG_CONFIG_HOME", config.path().string()};
    std::optional<ScopedEnv> lcAll;
};

TEST_F(LangTextTest, LooksUpTheFileOfTheIndexedLanguage) {
    EXPECT_EQ(LangText("MAIN_CAPTION", 0), "Keyboard");
    // The key is written in another case than in the file and must still match.
    EXPECT_EQ(LangText("main_caption", 1), "Klawiątura");
    EXPECT_EQ(LangText("MAIN_CAPTION", 5), "Klawiątura");  // any other index counts as Polish
    EXPECT_EQ(LangText("MAIN_CAPTION", -1), "Klawiątura");
    EXPECT_EQ(LangLight("Speed", 0), "Speed");
    EXPECT_EQ(LangMode("254", 0), "User");
    // A key that is present without a value gives an empty string, unlike a key that is absent.
    EXPECT_EQ(LangText("EMPTY", 0), "");
    EXPECT_EQ(LangText("ABSENT", 0), "#Error");
    EXPECT_EQ(LangText("Speed", 0), "#Error");  // another section
    std::filesystem::remove(program / "Lang0415.ini");
    // The same lookup succeeded above, so the result must follow the file on disk and must not
    // fall back to English.
    EXPECT_EQ(LangText("MAIN_CAPTION", 1), "#Error");
    EXPECT_EQ(LanguageFilePath(0x0415), program / "Lang0415.ini");
}

// Two mappings follow each other: en_GB first gives the system id 2057, which is then reduced to
// 1033, one of the two shipped languages. The reduced id is the one stored.
TEST_F(LangTextTest, FirstUseDecidesTheLanguageFromTheSystemAndStoresIt) {
    const struct {
        const char* locale;
        uint32_t expected;
    } cases[] = {
        {"en_GB.UTF-8", 1033},                                                // 2057, mapped
        {"en_US.UTF-8", 1033}, {"pl_PL.UTF-8", 1045}, {"de_DE.UTF-8", 1045},  // 1031 is neither of ours
        {"zh_SG", 1045},                                                      // 4100, mapped to Polish
        {"zh_HK", 1033},                                                      // 3076
        {"C", 1033},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Without this the id stored in the previous round would win over the new locale.
        std::filesystem::remove(SettingsFile());
        SetLocale(c.locale);
        EXPECT_EQ(CurrentLanguageId(), c.expected);
        EXPECT_EQ(ReadDword(kPellmarkKey, kLanguageIdValue), c.expected);
        EXPECT_EQ(CurrentLanguageIndex(), c.expected == 1033 ? 0 : 1);
    }
}

// The id 2052 has no language file here, yet it is returned and kept unmapped; only the index
// treats it as Polish. The locale alone would have given 1033, so the stored value wins.
TEST_F(LangTextTest, AStoredIdStaysAsItIs) {
    SetLocale("en_GB");
    StoreLanguageId(2052);
    EXPECT_EQ(CurrentLanguageId(), 2052u);
    EXPECT_EQ(CurrentLanguageIndex(), 1);
    EXPECT_EQ(ReadDword(kPellmarkKey, kLanguageIdValue), 2052u);

    StoreLanguageId(1045);
    EXPECT_EQ(CurrentLanguageIndex(), 1);
    EXPECT_EQ(LangText("MAIN_CAPTION", CurrentLanguageIndex()), "Klawiątura");
}

// A stored 0, an empty value, a value of another type and an unreadable store all mean that no
// language has been chosen yet.
TEST_F(LangTextTest, ZeroEmptyOrMistypedValuesMeanNoLanguageYet) {
    SetLocale("en_GB");
    const std::string stores[] = {
        "[Software\\Pellmark]\ndwLanguageId=dword:0x00000000\n",
        "[Software\\Pellmark]\ndwLanguageId=\n",
        "[Software\\Pellmark]\ndwLanguageId=sz:\"1045\"\n",
        "[Software\\Pellmark]\nDWLANGUAGEID=dword:0x0000zz\n",
        "\x01\x02garbage\xFF",
    };
    std::filesystem::create_directories(SettingsFile().parent_path());
    for (const std::string& store : stores) {
        SCOPED_TRACE(store);
        // Replaces the whole store, including the 1033 written by the round before.
        test::WriteBytes(SettingsFile(), store);
        EXPECT_EQ(CurrentLanguageId(), 1033u);
        EXPECT_EQ(ReadDword(kPellmarkKey, kLanguageIdValue), 1033u);
    }
}

// The files the build puts into the program folder: both languages know the same keys, and the
// texts used as formats take the conversion their callers pass.
TEST(ShippedLanguageFiles, AgreeAndReadThroughTheLookups) {
    ScopedEnv programDir("KEYVANE_PROGRAM_DIR", KEYVANE_PROGRAM_DIR);
    const auto english = LanguageFilePath(1033);
    const auto polish = LanguageFilePath(1045);
    // Asserted because the loop below walks these sections; an empty list would let it pass
    // without comparing a key.
    ASSERT_EQ(IniSectionNames(english), (std::vector<std::string>{"TEXT", "LIGHT", "MODE"}));
    EXPECT_EQ(IniSectionNames(polish), IniSectionNames(english));
    for (const std::string& section : IniSectionNames(english)) {
        SCOPED_TRACE(section);
        EXPECT_EQ(IniKeyNames(polish, section), IniKeyNames(english, section));
    }
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        for (const char* key :
             {"MAIN_CAPTION", "PROFILE_CANCLE", "MACRO_NEW_PREFIX", "IDS_TrayTip_Keyboard"}) {
            EXPECT_NE(LangText(key, index), "#Error") << key;
        }
        EXPECT_NE(LangLight("LEDOFF", index), "#Error");
        EXPECT_NE(LangMode("254", index), "#Error");
        // The number must come out as four upper-case hex digits after 0x, as a format such as
        // 0x%04X gives; plain %X would print 1AB.
        EXPECT_NE(FormatTextWithNumber(LangText("UNKNOWN_KEY", index), 0x1AB).find("0x01AB"),
                  std::string::npos);
        EXPECT_NE(FormatTextWithNumber(LangText("MACRO_ERR_MAX", index), 100).find("100"), std::string::npos);
        EXPECT_NE(FormatTextWithString(LangText("PROFILE_FORMAT_ERROR", index), "a.fwc").find("a.fwc"),
                  std::string::npos);
    }
}

TEST(BroadcastLanguage, SendsTheLanguageMessageWithIndexZeroOrOne) {
    test::ScopedRecordingUi ui;
    // Index 0 stays 0 and any other value, negative ones included, is sent as 1, the same rule
    // LangText applies.
    for (int index : {0, 1, 5, 2, -3}) BroadcastLanguage(index);
    ASSERT_EQ(ui.messages.size(), 5u);
    const intptr_t expected[] = {0, 1, 1, 1, 1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ui.messages[i].msg, MSG_LANGUAGE);
        EXPECT_EQ(ui.messages[i].wParam, CODE_LANGUAGE);
        EXPECT_EQ(ui.messages[i].lParam, expected[i]);
        EXPECT_FALSE(ui.messages[i].posted);
    }
}

// A Windows id is the sublanguage times 1024 plus the primary language: English is 9, so en_GB is
// 2 * 1024 + 9 = 2057. Encoding and modifier suffixes are ignored, an unknown region falls back to
// the language's default (en_XX gives 1033), and an unknown language gives 0.
TEST(SystemLocale, MapsLocaleNamesToWindowsLanguageIds) {
    const struct {
        const char* locale;
        uint32_t id;
    } cases[] = {
        {"en_GB.UTF-8", 2057}, {"en_AU", 3081},       {"en_CA.utf8", 4105}, {"en_NZ", 5129},
        {"en_IE@euro", 6153},  {"en_ZA", 7177},       {"en_JM", 8201},      {"en_AG", 9225},
        {"en_BZ", 10249},      {"en_TT", 11273},      {"zh_HK", 3076},      {"zh_SG.GBK", 4100},
        {"de_DE.UTF-8", 1031}, {"en_US.UTF-8", 1033}, {"pl_PL", 1045},      {"pl-pl", 1045},
        {"en_XX", 1033},       {"de", 1031},          {"pl", 1045},         {"C", 1033},
        {"POSIX", 1033},       {"C.UTF-8", 1033},     {"", 1033},           {"xx_YY", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id);
    }
}

TEST(SystemLocale, TakesTheFirstSetVariable) {
    // Set but empty, so it must be passed over in favour of LC_MESSAGES.
    ScopedEnv all("LC_ALL", "");
    ScopedEnv messages("LC_MESSAGES", "pl_PL.UTF-8");
    ScopedEnv lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(SystemDefaultLanguageId(), 1045u);
    // Later overrides hide earlier ones of the same name and are undone in reverse order when the
    // test ends.
    ScopedEnv noMessages("LC_MESSAGES", std::nullopt);
    EXPECT_EQ(SystemDefaultLanguageId(), 2057u);
    ScopedEnv allSet("LC_ALL", "de_AT");
    EXPECT_EQ(SystemDefaultLanguageId(), 3079u);
}

}  // namespace
}  // namespace keyvane
