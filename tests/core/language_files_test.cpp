// The shipped language files (Lang0409.ini English, Lang0415.ini Polish), read through the
// program's own lookups from the build's program folder: every text the program asks for is
// there in both languages, no value is longer than a lookup returns, the Polish file is a
// translation, and values made of punctuation or with blanks reach the program as written.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "core/language_texts.h"
#include "model/lang_text.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"

namespace keyvane::test {
namespace {

bool HasPolishLetter(std::string_view text) {
    for (std::string_view letter :
         {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż", "Ą", "Ć", "Ę", "Ł", "Ń", "Ó", "Ś", "Ź", "Ż"}) {
        if (text.find(letter) != std::string_view::npos) return true;
    }
    return false;
}

TEST_F(LanguageFiles, EveryTextTheProgramAsksForIsThereInBothLanguages) {
    for (int language : kLanguages) {
        for (const CheckedText& text : AllRequiredTexts()) {
            const std::string value = Lookup(text, language);
            EXPECT_NE(value, "#Error") << text.key << " is missing in language " << language;
            EXPECT_FALSE(value.empty()) << text.key << " is empty in language " << language;
        }
    }
}

// A lookup cuts a value at 259 UTF-16 units, so a longer one would reach the user cut short.
TEST_F(LanguageFiles, NoValueIsLongerThanALookupReturns) {
    for (uint32_t id : LanguageIds) {
        for (const CheckedText& text : AllTextsInTheFiles()) {
            const auto raw = IniFindString(LanguageFilePath(id), SectionName(text.section), text.key,
                                           std::numeric_limits<size_t>::max());
            if (!raw) continue;  // a key of the other file only; the lookups above catch it
            EXPECT_LE(Utf8ToUtf16(*raw).size(), kIniValueMax) << text.key << " in language " << id;
        }
    }
}

TEST_F(LanguageFiles, PolishTextsAreTranslations) {
    bool anyPolishLetter = false;
    for (const CheckedText& text : AllRequiredTexts()) {
        const std::string english = Lookup(text, kEnglish);
        const std::string polish = Lookup(text, kPolish);
        anyPolishLetter = anyPolishLetter || HasPolishLetter(polish);
        EXPECT_FALSE(HasPolishLetter(english)) << text.key << ": \"" << english << "\"";
        if (text.use == Use::Prose || text.use == Use::NumberFormat || text.use == Use::StringFormat ||
            text.use == Use::KeyCodeFormat) {
            EXPECT_NE(polish, english) << text.key << " is not translated";
        }
        if (text.use == Use::SettingName) {
            EXPECT_EQ(polish, english) << text.key
                                       << " names a stored setting; a language change "
                                          "must not lose it";
        }
    }
    EXPECT_TRUE(anyPolishLetter);
}

// Values that only survive the file's quoting rules when written with care: key legends made of
// INI punctuation, and text pieces that are joined to others and so keep their blanks.
TEST_F(LanguageFiles, PunctuationAndBlanksReachTheProgramAsWritten) {
    struct Case {
        const char* key;
        const char* english;
        const char* polish;
    };
    constexpr Case kCases[] = {
        {"IDS_KEYBOARD_EQU", "=", "="},
        {"IDS_KEYBOARD_SEM", ";", ";"},
        {"IDS_KEYBOARD_QUOT", "'", "'"},
        {"IDS_KEYBOARD_AV", "\\", "\\"},
        {"IDS_KEYBOARD_AID1", "`", "`"},
        {"IDS_KEYBOARD_UP", "↑", "↑"},
        {"KEY_PROMPT_SET", " – reassigned", " – zmieniono"},
        {"KEY_PROMPT_SINGLE", " (key: ", " (klawisz: "},
        {"PROFILE_TIP", "Active profile: ", "Aktywny profil: "},
        {"MACRO_NEW_PREFIX", "Macro ", "Makro "},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(LangText(c.key, kEnglish), c.english) << c.key;
        EXPECT_EQ(LangText(c.key, kPolish), c.polish) << c.key;
    }
}

}  // namespace
}  // namespace keyvane::test
