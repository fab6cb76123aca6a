/*
 * Checks that typed text becomes key slots and key actions, and that actions print as text which
 * reads back the same. The fixture first points the program and configuration folders at known
 * places and then selects the language, so lookups do not depend on the user's own settings.
 * Action parsing is also given a list of macros, because a macro can be named by its title or its
 * id.
 */
#include "model/action_text.h"

#include <gtest/gtest.h>

#include "model/lang_text.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

// The real language files of the build; Polish chosen, so that shown names and English
// names both have to be found.
class ActionText : public testing::Test {
protected:
    // Runs after the members are built, so the language is stored with both environment variables
    // already in place.
    void SetUp() override { StoreLanguageId(1045); }

    // Must stay the first member: config_ takes its path from it. Destruction runs in reverse, so
    // the folder goes last.
    test::TempFolder temp_;
    test::ScopedEnv program_{"KEYVANE_PROGRAM_DIR", std::string(KEYVANE_PROGRAM_DIR)};
    test::ScopedEnv config_{"XDG_CONFIG_HOME", temp_.path().string()};
};

// Bank A fills slots 256 to 264 and bank B follows from 265, so G3B is 265 + 2 = 267. Without a
// suffix bank A is meant.
TEST_F(ActionText, KeyNamesFindTheirSlots) {
    const struct {
        const char* text;
        std::optional<int> slot;
    } cases[] = {
        {"A", 0x1E},         {"capslock", 0x3A},   {"Caps Lock", 0x3A}, {"Spacja", 0x39},
        {"Space", 0x39},     {"-", 0x0C},          {"=", 0x0D},         {"G1", 256},
        {"G9", 264},         {"g3b", 267},         {"G1A", 256},        {"0x03A", 0x3A},
        {"G0", std::nullopt}, {"G10", std::nullopt}, {"Nothing", std::nullopt}, {"0x0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SlotFromKeyText(c.text), c.slot) << c.text;
    EXPECT_EQ(KeyTextOfSlot(267), "G3B");
    EXPECT_EQ(KeyTextOfSlot(0x39), "Spacja");
}

TEST_F(ActionText, ActionsParseAndPrintBack) {
    // The title holds a colon itself, so "macro:Combo: one" is found only if the text is split at
    // the first colon.
    MacroRecord macro = NewMacro(std::string_view("Combo: one"), 7);
    const std::span<const MacroRecord> macros(&macro, 1);
    const struct {
        const char* text;
        uint16_t kind;
        uint32_t value;
    } cases[] = {
        {"B", KindKey, 0x30},
        {"off", KindDisabled, 0},
        {"default", KindDefault, 0},
        {"stop", KindStopMacro, 0},
        {"media:PlayPause", KindMultimedia, 1},
        {"media:Odtwórz/Wstrzymaj", KindMultimedia, 1},
        {"media:17", KindMultimedia, 17},
        {"macro:Combo: one", KindPlayMacro, 7},
        {"macro:#7", KindPlayMacro, 7},
        {"function:3", KindFunction, 3},
        {"function:10", KindFunction, 10},
        {"mouse:left", KindKey, 0x171},
        {"mouse:WheelDown", KindKey, 0x162},
    };
    for (const auto& c : cases) {
        const ParsedAction a = ParseActionText(c.text, macros);
        EXPECT_EQ(a.error, "") << c.text;
        EXPECT_EQ(a.kind, c.kind) << c.text;
        EXPECT_EQ(a.value, c.value) << c.text;
        // What an entry prints as reads back as the same action.
        const KeyEntry entry{a.kind, 0, a.value, 0, 0};
        // Kind and value are compared, not the wording, since several spellings share one action:
        // both play/pause texts give 1.
        const ParsedAction again = ParseActionText(ActionTextOf(entry, macros), macros);
        EXPECT_EQ(again.kind, a.kind) << ActionTextOf(entry, macros);
        EXPECT_EQ(again.value, a.value) << ActionTextOf(entry, macros);
    }
    const ParsedAction program = ParseActionText("program:/usr/bin/a b", macros);
    EXPECT_EQ(program.kind, KindLaunchProgram);
    EXPECT_EQ(program.text, "/usr/bin/a b");
    EXPECT_EQ(ParseActionText("text:x:y", macros).text, "x:y");
    // 18 and 11 lie just above the highest accepted media and function numbers, 17 and 10, and no
    // macro has id 8.
    for (const char* bad : {"program:", "text:", "Nope", "media:Banana", "media:18", "macro:Other", "macro:#8", "function:11",
                            "function:x", "mouse:side", "launch:/bin/sh"})
        EXPECT_NE(ParseActionText(bad, macros).error, "") << bad;
}

}  // namespace
}  // namespace keyvane
