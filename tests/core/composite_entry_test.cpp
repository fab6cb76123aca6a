/*
 * Runs tables of cases through the logic behind the key dialog without opening one. A choice made
 * on a dialog page becomes the action for a slot, and typed loop counts are brought into range.
 * The placement tests work on plain rectangles given as left, top, right and bottom, so no real
 * screen is needed.
 */
#include "model/composite_entry.h"

#include <gtest/gtest.h>

#include "model/dialog_placement.h"

namespace keyvane {
namespace {

TEST(CompositeEntry, ChoicesBecomeEntryActions) {
    const int keyB = SlotFromCode(0x030);
    const int g3B = kGSlotBankB + 2;
    struct Case {
        const char* what;
        int slot;
        CompositeChoice choice;
        EntryAction expected;
    };
    // The middle value of an action is the loop count for a macro and the identifier for a G key,
    // otherwise 0. Clearing a G key therefore still leaves 0x0301 or 0x1303. A media item out of
    // range keeps its kind but falls back to item 0, and mouse mode ignores the captured code.
    const Case cases[] = {
        {"captured key", keyB, {.page = KindKey, .capturedCode = 0x01E}, {KindKey, 0, 0x01E}},
        {"key onto itself", keyB, {.page = KindKey, .capturedCode = 0x030}, {KindDefault, 0, 0}},
        {"no key", keyB, {.page = KindKey}, {KindDefault, 0, 0}},
        {"mouse item", keyB, {.page = KindKey, .mouseMode = true, .capturedCode = 0x01E, .mouseItem = 4},
         {KindKey, 0, 0x162}},
        {"media on G3 of bank B", g3B, {.page = KindMultimedia, .mediaItem = 17}, {KindMultimedia, 0x1303, 17}},
        {"media item out of range", keyB, {.page = KindMultimedia, .mediaItem = 18}, {KindMultimedia, 0, 0}},
        {"function", keyB, {.page = KindFunction, .functionItem = 10}, {KindFunction, 0, 10}},
        {"macro with loops", keyB, {.page = KindPlayMacro, .macroId = 3, .loops = 5}, {KindPlayMacro, 5, 3}},
        {"macro page without macros", g3B, {.page = KindPlayMacro}, {KindDefault, 0x1303, 0}},
        {"cleared G key keeps its identifier", kGSlotBankA, {.page = KindDefault}, {KindDefault, 0x0301, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildCompositeEntry(c.slot, c.choice), c.expected) << c.what;
}

// Numbers are pulled into 1 to 255, even those too long for an int. Text that is not wholly a
// decimal number gives no value, so "12a" is not read as 12.
TEST(CompositeEntry, LoopCountTextIsCorrectedIntoRange) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"7", 7},   {"255", 255}, {"256", 255}, {"99999999999999999999", 255}, {"0", 1}, {"-4", 1},
        {"", std::nullopt}, {"12a", std::nullopt}, {"-", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(LoopCountFromText(text), expected) << text;
}

TEST(DialogPlacement, BesideTheButtonWhereItFits) {
    const PlaceRect screen{0, 0, 1000, 800};
    struct Case {
        const char* what;
        PlaceRect button;
        PlacePoint expected;
    };
    // A 300 x 200 dialog.
    const Case cases[] = {
        {"below right", {100, 100, 150, 130}, {150, 130}},
        {"above right: no room below", {100, 700, 150, 730}, {150, 500}},
        {"left below: no room on the right", {800, 100, 850, 130}, {500, 130}},
        {"left above", {800, 700, 850, 730}, {500, 500}},
        {"narrow on both sides: below right, on the screen", {200, 100, 750, 130}, {700, 130}},
        {"nothing fits vertically: on the screen", {800, 150, 850, 700}, {700, 600}},
    };
    // Traced for "above right": 730 + 200 = 930 passes the bottom at 800, so the dialog ends at
    // the button's top, 700 - 200 = 500. In the last case neither 700 + 200 nor 150 - 200 fits, so
    // it is pulled back to 1000 - 300 = 700 and 800 - 200 = 600.
    for (const Case& c : cases) EXPECT_EQ(PlaceBesideButton(screen, c.button, 300, 200), c.expected) << c.what;
    // A second screen places the same way, in its own coordinates.
    EXPECT_EQ(PlaceBesideButton({1000, 0, 2000, 800}, {1100, 100, 1150, 130}, 300, 200), (PlacePoint{1150, 130}));
    // The screen's own left edge counts: 1000 + (1000 - 300) / 2 = 1350.
    EXPECT_EQ(CentreOnScreen({1000, 0, 2000, 800}, 300, 200), (PlacePoint{1350, 300}));
    // The key dialog (640 x 500) for a bottom-row key of a window on a 1000-pixel-high screen.
    EXPECT_EQ(PlaceBesideButton({0, 0, 1280, 1000}, {300, 760, 420, 800}, 640, 500), (PlacePoint{420, 260}));
    // 500 + 500 passes 600 and 460 - 500 is negative, so the top becomes 600 - 500 = 100. Across,
    // 420 + 640 = 1060 still fits.
    EXPECT_EQ(PlaceBesideButton({0, 0, 1280, 600}, {300, 460, 420, 500}, 640, 500), (PlacePoint{420, 100}))
        << "room neither below nor above: the whole dialog on the screen";
}

}  // namespace
}  // namespace keyvane
