// The texts of the shipped language files that are used as formats hold exactly the conversion
// their caller passes, and no other text holds one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/language_texts.h"

namespace keyvane::test {
namespace {

// The printf conversions of a text, each as its conversion character ('%' for "%%"). A
// conversion with an argument-taken width or precision, a length modifier or no conversion
// character at all is reported as '?', so it can never pass as an allowed one.
std::string Conversions(std::string_view text) {
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            found += '%';
            i = j;
            continue;
        }
        while (j < text.size() && std::string_view("-+ #0").find(text[j]) != std::string_view::npos) ++j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        }
        const bool known =
            j < text.size() && std::string_view("diuxXs").find(text[j]) != std::string_view::npos;
        found += known ? text[j] : '?';
        i = j;
    }
    return found;
}

std::string AllowedConversions(Use use) {
    switch (use) {
        case Use::NumberFormat:
            return "diuxX";
        case Use::KeyCodeFormat:
            return "diuxX";
        case Use::StringFormat:
            return "s";
        default:
            return "";
    }
}

// Every key of both files, not only the required ones: a '%' in a text that is not a format
// would be shown as it stands or, worse, taken for a conversion by a later caller.
TEST_F(LanguageFiles, OnlyFormatTextsHoldAConversionAndExactlyTheirOwn) {
    for (int language : kLanguages) {
        for (const CheckedText& text : AllTextsInTheFiles()) {
            const std::string conversions = Conversions(Lookup(text, language));
            const std::string allowed = AllowedConversions(text.use);
            if (allowed.empty()) {
                EXPECT_EQ(conversions, "")
                    << text.key << " in language " << language << " holds a '%' but is not used as a format";
                continue;
            }
            int own = 0;
            for (char c : conversions) {
                if (c == '%') continue;  // "%%" prints a percent sign
                EXPECT_NE(allowed.find(c), std::string::npos)
                    << text.key << " in language " << language << " has conversion %" << c;
                ++own;
            }
            EXPECT_EQ(own, 1) << text.key << " in language " << language
                              << " must take exactly the one argument its caller passes";
        }
    }
}

}  // namespace
}  // namespace keyvane::test
