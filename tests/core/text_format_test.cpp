/*
 * Checks the functions that put one string or one number into a text from a language file. A text
 * is filled only when it holds at most one conversion and that conversion suits the argument;
 * otherwise it comes back unchanged. A doubled percent sign becomes a single one only in texts
 * that are accepted. The last test takes the same rule through LangText and a real language file.
 */
#include "model/text_format.h"

#include <gtest/gtest.h>

#include "model/lang_text.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

TEST(TextFormat, FillsTheOneConversionItsCallerPasses) {
    EXPECT_EQ(FormatTextWithString("Delete macro %s?", "M1"), "Delete macro M1?");
    EXPECT_EQ(FormatTextWithString("[%-6s] 100%%", "ab"), "[ab    ] 100%");
    // Precision 2 keeps "żó" and width 5 adds three blanks. Counted in bytes, precision 2 would
    // keep only "ż".
    EXPECT_EQ(FormatTextWithString("[%5.2s]", "żółw"), "[   żó]");  // counted in characters
    EXPECT_EQ(FormatTextWithString("no placeholder 50%%", "x"), "no placeholder 50%");
    EXPECT_EQ(FormatTextWithNumber("Unknown key %04X", 0x1d), "Unknown key 001D");
    EXPECT_EQ(FormatTextWithNumber("%d ms, %%", -5), "-5 ms, %");
    EXPECT_EQ(FormatTextWithNumber("%+i|%ld|%x|%u", 7), "%+i|%ld|%x|%u");  // four conversions
    EXPECT_EQ(FormatTextWithNumber("%+i", 7), "+7");
    EXPECT_EQ(FormatTextWithNumber("%lu", 3), "3");
    EXPECT_EQ(FormatTextWithNumber("%x", -1), "ffffffff");  // as the 32-bit int it was
    // Precision 3 pads a to 00a, and # then puts 0x in front.
    EXPECT_EQ(FormatTextWithNumber("%#.3x", 10), "0x00a");
}

TEST(TextFormat, HostileFormatsAreShownAsTheyStand) {
    // Among these are conversions that would need a second argument, such as a width given by *,
    // types that do not fit a string, unfinished ones, and widths or precisions that are too
    // large.
    const char* hostile[] = {
        "%n", "%s%n",   "%s %s", "%d",     "%*s",      "%.*s", "%ls", "%p",  "%1$s", "%S",    "%c",
        "%",  "tail %", "%-",    "%5000s", "%.99999s", "%hs",  "%'s", "%Is", "%zs",  "%.s%s", "%s%",
    };
    for (const char* format : hostile) {
        SCOPED_TRACE(format);
        EXPECT_EQ(FormatTextWithString(format, "X"), format);
    }
    // Length modifiers other than l are refused, and so is %o although it is an integer
    // conversion.
    const char* hostileNumbers[] = {"%s",   "%n", "%d%d", "%lld", "%hd", "%hhd",   "%jd", "%zd",  "%*d",
                                    "%.*d", "%o", "%f",   "%p",   "%c",  "%2000d", "%Id", "%I64d"};
    for (const char* format : hostileNumbers) {
        SCOPED_TRACE(format);
        EXPECT_EQ(FormatTextWithNumber(format, 42), format);
    }
}

// The texts come from a language file, so a hostile one is a real file in the program folder.
TEST(TextFormat, HostileLanguageFileTextsNeverReachAFormattingCall) {
    test::TempFolder program;
    test::ScopedEnv programDir("KEYVANE_PROGRAM_DIR", program.path().string());
    test::WriteBytes(program / "Lang0409.ini",
                     "[TEXT]\n"
                     "UNKNOWN_KEY=Key %04X %n%n%n\n"
                     "MACRO_DELETE_CONFIRM_OF_KEYS=Delete %s from %s %s %s?\n"
                     "MACRO_ERR_MAX=At most %d macros (%*d)\n"
                     "MACRO_NEW_PREFIX=Macro %d\n"
                     "PROFILE_FORMAT_ERROR=%s is not a profile file\n");
    // The first conversion alone would be valid, but one bad conversion makes the whole text stay
    // unfilled.
    EXPECT_EQ(FormatTextWithNumber(LangText("UNKNOWN_KEY", 0), 0x41), "Key %04X %n%n%n");
    EXPECT_EQ(FormatTextWithString(LangText("MACRO_DELETE_CONFIRM_OF_KEYS", 0), "M"),
              "Delete %s from %s %s %s?");
    EXPECT_EQ(FormatTextWithNumber(LangText("MACRO_ERR_MAX", 0), 100), "At most %d macros (%*d)");
    EXPECT_EQ(FormatTextWithNumber(LangText("MACRO_NEW_PREFIX", 0), 3), "Macro 3");
    EXPECT_EQ(FormatTextWithString(LangText("PROFILE_FORMAT_ERROR", 0), "a.fwc"),
              "a.fwc is not a profile file");
    // An absent key gives "#Error", which has no conversion, so the argument is dropped.
    EXPECT_EQ(FormatTextWithString(LangText("ABSENT", 0), "x"), "#Error");
}

}  // namespace
}  // namespace keyvane
