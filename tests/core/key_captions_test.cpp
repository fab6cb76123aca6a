/*
 * Checks the text on a key's button: the key name, then a marker that something is assigned, then
 * a part for the kind of assignment. The fixture writes a small language file and sets the
 * environment before a caption is built, so the expected strings are made of that file's markers.
 * The last test counts length in UTF-16 units, not bytes.
 */
#include "model/key_captions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "model/lang_text.h"
#include "model/media_keys.h"
#include "platform/text_encoding.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

// A program folder whose English file marks every caption part, so a caption shows which parts
// it was built from and in what order.
class KeyCaptions : public testing::Test {
protected:
    KeyCaptions() {
        std::ofstream(temp_ / "Lang0409.ini") << "[TEXT]\n"
                                                 "KEY_PROMPT_SET=\"<set>\"\n"
                                                 "KEY_PROMPT_SINGLE=\"<key:\"\n"
                                                 "KEY_PROMPT_MACRO=\"<macro:\"\n"
                                                 "KEY_PROMPT_MEDIA=\"<media:\"\n"
                                                 "KEY_PROMPT_FUNCTION=\"<function:\"\n"
                                                 "FUNC_KEY_DESC1=Win lock\n"
                                                 "FUNC_KEY_DESC11=Report rate\n"
                                                 "IDS_KEYBOARD_A=A\n"
                                                 "IDS_KEYBOARD_B=B\n"
                                                 "MEDIA_PALY_PAUSE_2=Play/Pause\n";
        // 1033 is 0x0409, the number in the language file's name.
        StoreLanguageId(1033);
        macros_.push_back(NewMacro(std::string_view("Combo"), 7));
    }
    KeyEntry Entry(uint16_t kind, uint32_t value) const { return KeyEntry{kind, 0, value, 0, 0}; }

    test::TempFolder temp_;
    // Members are built in this order, so temp_ must stay above the two variables that take its
    // path.
    test::ScopedEnv program_{"KEYVANE_PROGRAM_DIR", temp_.path().string()};
    test::ScopedEnv config_{"XDG_CONFIG_HOME", (temp_.path() / "config").string()};
    std::vector<MacroRecord> macros_;
};

TEST_F(KeyCaptions, EachKindShowsItsPartAfterTheKeyName) {
    struct Case {
        uint16_t kind;
        uint32_t value;
        const char* caption;
    };
    // The closing bracket is in none of the language texts, so the caption code adds it. Function
    // texts count from 1: value 0 reads FUNC_KEY_DESC1 and value 10 reads FUNC_KEY_DESC11.
    const Case cases[] = {
        {KindDefault, 0, "A"},
        {KindDisabled, 0, "A<set>"},  // assigned look, no kind part
        {KindKey, 0x030, "A<set><key:B)"},
        {KindLaunchProgram, 0, "A<set>"},
        {KindPlayMacro, 7, "A<set><macro:Combo)"},
        {KindPlayMacro, 8, "A<set><macro:)"},  // its macro was deleted
        {KindStopMacro, 0, "A<set>"},
        {KindTextBlock, 12, "A<set>"},
        {KindMultimedia, 1, "A<set><media:Play/Pause)"},
        {KindMultimedia, MediaKeyCount, "A<set><media:)"},  // index from a file, past the list
        {KindFunction, 0, "A<set><function:Win lock)"},
        {KindFunction, 10, "A<set><function:Report rate)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const KeyEntry entry = Entry(c.kind, c.value);
        EXPECT_EQ(KeyCaption(0x01E, entry, macros_, 0), c.caption);
        EXPECT_EQ(IsAssigned(entry), c.kind != KindDefault);
    }
}

TEST_F(KeyCaptions, GButtonsAreNamedByTheirNumberInEitherBank) {
    // G button index 2 of bank B (slot 267) with Play/Pause.
    EXPECT_EQ(GKeyCaption(2, Entry(KindMultimedia, 1), macros_, 0), "G3<set><media:Play/Pause)");
    EXPECT_EQ(GKeyCaption(8, Entry(KindDefault, 0), macros_, 0), "G9");
}

TEST_F(KeyCaptions, CaptionsFitTheButtonBufferWithoutSplittingACharacter) {
    // A long macro name of characters above U+FFFF, two UTF-16 units each.
    std::string name = "x";
    for (int i = 0; i < 200; ++i) name += "\xF0\x9F\x98\x80";
    SetMacroName(macros_[0], name);
    const std::string caption = KeyCaption(0x01E, Entry(KindPlayMacro, 7), macros_, 0);
    // The prefix takes 13 units and the "x" one, then 122 pairs take 244, which gives 258. One
    // more pair would need 260.
    EXPECT_EQ(Utf16Length(caption), 258u) << "259 units would split the last pair";
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(caption.rfind("A<set><macro:", 0), 0u);
}

}  // namespace
}  // namespace keyvane
