#pragma once
// The texts the language-file tests check: every text the program asks for with what it is used
// as (which decides what it may hold), every key the shipped files have, and the lookup of a text
// through the program's own functions. The tests read the files of the build's program folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace keyvane::test {

inline constexpr int kEnglish = 0;
inline constexpr int kPolish = 1;
inline constexpr int kLanguages[] = {kEnglish, kPolish};

enum class Section { Text, Light, Mode };

// What a text is used as, which decides what it may hold.
enum class Use {
    Label,          // a caption, name or short label: may read the same in both languages
    Prose,          // a sentence or phrase a user reads: must be translated
    NumberFormat,   // filled with one integer (%d, %i, %u, %x, %X)
    StringFormat,   // filled with one string (%s)
    KeyCodeFormat,  // "UNKNOWN_KEY": filled with the 16-bit key code
    SettingName,    // a name under which a setting is stored: the same in every language
};

// A text to check: a required one, or any key of the key tables (key names are labels).
struct CheckedText {
    Section section;
    std::string key;
    Use use;
};

// The texts the program asks for: the required ones, then every text key of the key table
// (which holds the multimedia keys too), so the list follows the table.
std::vector<CheckedText> AllRequiredTexts();
// The name of a section in the files ("TEXT", "LIGHT", "MODE").
const char* SectionName(Section section);
// Every key of both files with its use: the table's, or Label for a key the table does not name.
std::vector<CheckedText> AllTextsInTheFiles();
// The text as the program looks it up in that language.
std::string Lookup(const CheckedText& text, int language);

// The lookups read the language files of the build's program folder.
class LanguageFiles : public ::testing::Test {
  protected:
    void SetUp() override { setenv("KEYVANE_PROGRAM_DIR", KEYVANE_PROGRAM_DIR, 1); }
    void TearDown() override { unsetenv("KEYVANE_PROGRAM_DIR"); }
};

}  // namespace keyvane::test
