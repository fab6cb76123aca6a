/*
 * Checks macro editing from the list down to single action rows, and how the result reaches the
 * working configuration. The list tests fill the macro table, point key entries at macro ids, and
 * load an editor that works on its own copies. Nothing in the configuration changes until those
 * copies go to ApplyMacros, which settles the key entries and replaces the table together. The
 * action tests need no configuration and work on a single MacroRecord, where a row's delay is the
 * wait after that row. The last test compares the encoded size of the macros with a device
 * capacity.
 */
#include "model/macro_editor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "model/macro_actions.h"
#include "model/macro_budget.h"
#include "model/working_config.h"
#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

constexpr KeyCode kA = 0x1E, kB = 0x30, kC = 0x2E, kPrintScreen = 0x137;

// NewMacro marks its result as new. Clearing the mark makes the record look like one that an
// earlier apply has stored, which the delete and apply tests depend on.
MacroRecord Applied(uint16_t id, std::string_view name) {
    MacroRecord m = NewMacro(name, id);
    m.isNew = 0;
    return m;
}

// Entries are numbered straight through blocks of 512, so 2 * 512 + 40 is entry 40 of the third
// block. The image must exist, and no lock is taken here.
KeyEntry& Entry(int index) { return Working().image->entries[index]; }

void PlayMacro(int index, uint32_t id) {
    Entry(index).kind = KindPlayMacro;
    Entry(index).value = id;
}

class MacroEditorTest : public test::WorkingConfigTest {};

TEST_F(MacroEditorTest, AddUsesFreeIdsAndStopsAtTheLimit) {
    ASSERT_TRUE(ReplaceMacroTable({Applied(1, "Macro 1"), Applied(2, "Macro 2"), Applied(5, "Keep")}));
    MacroEditor editor;
    editor.Load();
    // The three loaded macros put the new one at position 3. Its id is also 3, but for another
    // reason: 1, 2 and 5 are taken and 3 is the lowest free id.
    const int at = editor.AddMacro("Macro ");
    ASSERT_EQ(at, 3);
    EXPECT_EQ(editor.At(at)->id, 3);
    EXPECT_EQ(MacroName(*editor.At(at)), "Macro 3");
    EXPECT_EQ(editor.At(at)->isNew, 1);
    EXPECT_EQ(editor.At(at)->cycles, 1);

    while (editor.Count() < 100) ASSERT_GE(editor.AddMacro("Macro "), 0);
    // A full list is reported with its own result, and the refused call must not grow the list.
    EXPECT_EQ(editor.AddMacro("Macro "), MacroListFull);
    EXPECT_EQ(editor.Count(), 100);
}

TEST_F(MacroEditorTest, RenameCutsLongNamesAndMakesAMacroInAnEmptyList) {
    MacroEditor editor;
    editor.Load();
    EXPECT_EQ(editor.Rename(-1, "Typed"), 0);  // empty list: a new macro with id 1
    EXPECT_EQ(editor.At(0)->id, 1);
    EXPECT_EQ(MacroName(*editor.At(0)), "Typed");
    // The name buffer keeps its last unit for the terminator, so 249 of the 400 characters remain.
    EXPECT_EQ(editor.Rename(0, std::string(400, 'n')), 0);
    EXPECT_EQ(MacroName(*editor.At(0)), std::string(249, 'n'));
    EXPECT_EQ(editor.At(0)->name[249], 0);
    // The list holds one macro, so row 3 does not exist. Unlike the call on the empty list above,
    // this must not create anything.
    EXPECT_EQ(editor.Rename(3, "x"), -1);
}

TEST_F(MacroEditorTest, DeleteSelectsTheNeighbourAndAsksOnlyForUsedAppliedMacros) {
    ASSERT_TRUE(ReplaceMacroTable({Applied(1, "a"), Applied(2, "b"), Applied(3, "c")}));
    PlayMacro(2 * 512 + 40, 2);  // a key of the third profile block plays macro 2
    MacroEditor editor;
    editor.Load();
    // Entry 1064 plays macro 2, so the search has to go through all profile blocks and not just
    // the first.
    EXPECT_TRUE(editor.DeleteNeedsConfirmation(1));
    EXPECT_FALSE(editor.DeleteNeedsConfirmation(0));
    const int fresh = editor.AddMacro("M");
    // The id is forced to 9 so that an entry can name it. Only the new mark then separates this
    // macro from one in use.
    editor.At(fresh)->id = 9;
    PlayMacro(7, 9);
    EXPECT_FALSE(editor.DeleteNeedsConfirmation(fresh));  // never applied: nothing plays it yet

    // Delete returns the row to select next. Removing row 1 selects row 0 before it; removing row
    // 0 selects the row that moves up into its place. A row that does not exist gives -1 and
    // removes nothing, and so does removing the last macro, except that the list is then empty.
    EXPECT_EQ(editor.Delete(1), 0);
    EXPECT_EQ(editor.Delete(0), 0);
    EXPECT_EQ(editor.Delete(5), -1);
    EXPECT_EQ(editor.Delete(0), 0);
    EXPECT_EQ(editor.Delete(0), -1);
}

// An entry that plays a kept macro stays, one whose macro was deleted returns to the default, and
// one with id 0 gets the first macro of the new table.
TEST_F(MacroEditorTest, ApplySettlesEveryPlayMacroEntryAndReplacesTheTable) {
    ASSERT_TRUE(ReplaceMacroTable({Applied(1, "one"), Applied(2, "two"), Applied(3, "three")}));
    PlayMacro(10, 1);
    PlayMacro(512 + 11, 2);     // plays the macro that is deleted and whose id is then reused
    PlayMacro(1024 + 12, 3);
    PlayMacro(2047, 0);         // no macro chosen yet
    Entry(13).kind = KindKey;   // other kinds are left alone
    Entry(13).value = 77;
    // A second field on the surviving entry shows that apply leaves the rest of that entry alone.
    Entry(10).colourFlag = 1;
    MacroEditor editor;
    editor.Load();
    editor.Delete(1);                     // macro 2 goes ...
    const int again = editor.AddMacro("M");  // ... and a new macro takes id 2
    ASSERT_EQ(editor.At(again)->id, 2);
    editor.Delete(editor.IndexOfId(3));

    // The result counts changed entries: 523 and 1036 are reset and 2047 gets an id. Entry 10
    // keeps its macro and is not counted.
    EXPECT_EQ(ApplyMacros(editor.Copies()), 3);
    std::lock_guard lock(workingLock);
    EXPECT_EQ(Entry(10).kind, KindPlayMacro);
    EXPECT_EQ(Entry(10).colourFlag, 1u);
    // Id 2 is in the new table again, but it belongs to a different macro. Matching by id alone
    // would silently make this key play the newcomer.
    EXPECT_EQ(Entry(512 + 11).kind, KindDefault);
    EXPECT_EQ(Entry(1024 + 12).kind, KindDefault);
    EXPECT_EQ(Entry(2047).kind, KindPlayMacro);
    EXPECT_EQ(Entry(2047).value, 1u);
    EXPECT_EQ(Entry(13).kind, KindKey);
    ASSERT_EQ(Working().macros.macroCount(), 2);
    EXPECT_EQ(Working().macros.records[1].id, 2);
    // Storing a macro clears its new mark, so from now on entries with its id really refer to it.
    EXPECT_EQ(Working().macros.records[1].isNew, 0);
}

// With an empty list there is no first macro to hand out, so even the entry with id 0 is reset,
// and both entries are counted.
TEST_F(MacroEditorTest, ApplyWithoutMacrosResetsEveryPlayMacroEntry) {
    ASSERT_TRUE(ReplaceMacroTable({Applied(4, "x")}));
    PlayMacro(3, 4);
    PlayMacro(600, 0);
    EXPECT_EQ(ApplyMacros({}), 2);
    EXPECT_EQ(Entry(3).kind, KindDefault);
    EXPECT_EQ(Entry(600).kind, KindDefault);
    EXPECT_EQ(Working().macros.macroCount(), 0);
}

TEST(MacroActions, TypedDelays) {
    struct Case {
        const char* text;
        std::optional<uint32_t> delay;
        bool capped;
    };
    // Delays are cut down to whole tens, so 1234 gives 1230 and 7 gives 0. Values above 40000 are
    // capped and flagged, even with more digits than an integer can hold. Surrounding blanks are
    // accepted, while empty text, signs, letters and exponents are refused.
    const Case cases[] = {
        {"1234", 1230, false}, {" 40000 ", 40000, false}, {"50005", 40000, true},
        {"99999999999999999999999", 40000, true}, {"7", 0, false}, {"", std::nullopt, false},
        {"12a", std::nullopt, false}, {"-10", std::nullopt, false}, {"1e3", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto typed = DelayFromText(c.text);
        ASSERT_EQ(typed.has_value(), c.delay.has_value()) << c.text;
        if (!typed) continue;
        EXPECT_EQ(typed->delayMs, *c.delay) << c.text;
        EXPECT_EQ(typed->capped, c.capped) << c.text;
    }
}

MacroRecord WithKeys(std::initializer_list<KeyCode> keys) {
    MacroRecord m = NewMacro("m", 1);
    uint32_t delay = 10;
    // Rising delays from 10 make rows with the same key distinguishable after a move or an
    // insertion.
    for (KeyCode k : keys) m.actions[m.actionCount++] = MacroAction{delay++, k, 0};
    return m;
}

std::vector<KeyCode> Keys(const MacroRecord& m) {
    std::vector<KeyCode> keys;
    for (size_t i = 0; i < MacroActionCount(m); ++i) keys.push_back(m.actions[i].key);
    return keys;
}

// A move returns the row where the action ended up. At the edge of the list that is its old row,
// and for a row that does not exist it is -1 with the list unchanged.
TEST(MacroActions, MovesDeletesAndCellEdits) {
    struct Case {
        int row;
        MoveTo where;
        int to;
        std::vector<KeyCode> keys;
    };
    const Case cases[] = {
        {2, MoveTo::Top, 0, {kC, kA, kB}},    {0, MoveTo::Top, 0, {kA, kB, kC}},
        {1, MoveTo::Up, 0, {kB, kA, kC}},     {0, MoveTo::Up, 0, {kA, kB, kC}},
        {0, MoveTo::Down, 1, {kB, kA, kC}},   {2, MoveTo::Down, 2, {kA, kB, kC}},
        {0, MoveTo::Bottom, 2, {kB, kC, kA}}, {3, MoveTo::Bottom, -1, {kA, kB, kC}},
    };
    for (const Case& c : cases) {
        MacroRecord m = WithKeys({kA, kB, kC});
        EXPECT_EQ(MoveAction(m, c.row, c.where), c.to) << c.row;
        EXPECT_EQ(Keys(m), c.keys) << c.row;
    }
    MacroRecord m = WithKeys({kA, kB, kC});
    const MacroAction moved = m.actions[0];
    MoveAction(m, 0, MoveTo::Bottom);
    EXPECT_EQ(m.actions[2].delay, moved.delay);  // a row moves whole

    EXPECT_TRUE(DeleteAction(m, 0));
    // Two rows remain after the first deletion, so row 2 is now one past the end.
    EXPECT_FALSE(DeleteAction(m, 2));
    EXPECT_EQ(Keys(m), (std::vector<KeyCode>{kC, kA}));
    EXPECT_TRUE(SetActionDelay(m, 1, 500));
    EXPECT_TRUE(SetActionKey(m, 0, kB));
    EXPECT_TRUE(SetActionRelease(m, 0, true));
    EXPECT_FALSE(SetActionKey(m, 2, kB));
    EXPECT_EQ(m.actions[1].delay, 500u);
    EXPECT_EQ(m.actions[0].key, kB);
    EXPECT_EQ(m.actions[0].release, 1);
    ClearActions(m);
    EXPECT_EQ(m.actionCount, 0);
}

// The delay passed in is the wait before the new action, so it goes to the row in front, and the
// new row takes over that row's old delay. Inserting 15 after row 0 turns 120, 40 into 15, 120,
// 40.
TEST(MacroActions, InsertingPassesTheDelayOnAndStopsAt2000) {
    MacroRecord m = NewMacro("m", 1);
    EXPECT_EQ(InsertAction(m, -1, {300, kA, 0}), 0);
    EXPECT_EQ(m.actions[0].delay, 0u);  // a first row waits nothing
    EXPECT_EQ(InsertAction(m, -1, {120, kA, 7}), 1);
    EXPECT_EQ(m.actions[0].delay, 120u);
    EXPECT_EQ(m.actions[1].release, 0);  // a release above 1 counts as a press
    m.actions[1].delay = 40;
    EXPECT_EQ(InsertAction(m, 0, {15, kB, 1}), 1);  // after row 0, before the old row 1
    EXPECT_EQ(Keys(m), (std::vector<KeyCode>{kA, kB, kA}));
    EXPECT_EQ(m.actions[0].delay, 15u);
    EXPECT_EQ(m.actions[1].delay, 120u);
    EXPECT_EQ(m.actions[2].delay, 40u);

    // Setting the count directly leaves room for exactly one more row, so the next insertion
    // succeeds and the one after it must fail.
    m.actionCount = 1999;
    EXPECT_EQ(InsertAction(m, -1, {1, kA, 0}), 1999);
    EXPECT_EQ(InsertAction(m, -1, {1, kA, 0}), -1);
    EXPECT_EQ(m.actionCount, 2000);
}

TEST(MacroActions, RecordingDelays) {
    struct Step {
        KeyCode key;
        bool release;
        uint64_t time;
    };
    struct Case {
        const char* name;
        bool recordDelays;
        std::vector<Step> steps;
        std::vector<MacroAction> rows;
    };
    // Each event's delay is stored in the row before it: 1120 - 1000 gives the press of A 120 ms.
    // Without recorded delays the gap is a fixed 50. Print Screen arrives only as a release, so
    // its press is added, with 2 ms or the fixed 50 between them. When time runs back the gap is 0
    // and the clock stays at 1000, so C at 1010 adds 10, not 110.
    const Case cases[] = {
        {"A with delays", true, {{kA, false, 1000}, {kA, true, 1120}}, {{120, kA, 0}, {0, kA, 1}}},
        {"A without delays", false, {{kA, false, 1000}, {kA, true, 1120}}, {{50, kA, 0}, {0, kA, 1}}},
        {"Print Screen", true, {{kA, false, 1000}, {kPrintScreen, true, 1300}},
         {{300, kA, 0}, {2, kPrintScreen, 0}, {0, kPrintScreen, 1}}},
        {"Print Screen without delays", false, {{kPrintScreen, true, 1300}},
         {{50, kPrintScreen, 0}, {0, kPrintScreen, 1}}},
        {"time running back", true, {{kA, false, 1000}, {kB, false, 900}, {kC, false, 1010}},
         {{0, kA, 0}, {10, kB, 0}, {0, kC, 0}}},
    };
    for (const Case& c : cases) {
        MacroRecord m = NewMacro("m", 1);
        RecordClock clock{1000, c.recordDelays};
        int row = -1;
        // The returned row goes into the next call, so each event lands behind the previous one.
        for (const Step& s : c.steps) row = RecordKeyEvent(m, row, s.key, s.release, s.time, clock);
        ASSERT_EQ(MacroActionCount(m), c.rows.size()) << c.name;
        EXPECT_EQ(row, static_cast<int>(c.rows.size()) - 1) << c.name;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(m.actions[i].delay, c.rows[i].delay) << c.name << " row " << i;
            EXPECT_EQ(m.actions[i].key, c.rows[i].key) << c.name << " row " << i;
            EXPECT_EQ(m.actions[i].release, c.rows[i].release) << c.name << " row " << i;
        }
    }
}

// Row 2 starts with a delay of 12. The press takes it over and leaves 10 there; the release then
// takes the 12 and leaves 30 - 10 = 20 in the press row.
TEST(MacroActions, RecordingAfterASelectedRowKeepsOrder) {
    MacroRecord m = WithKeys({kA, kA, kA, kA, kA});
    RecordClock clock{0, true};
    int row = RecordKeyEvent(m, 2, kB, false, 10, clock);
    row = RecordKeyEvent(m, row, kB, true, 30, clock);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(Keys(m), (std::vector<KeyCode>{kA, kA, kA, kB, kB, kA, kA}));
    EXPECT_EQ(m.actions[2].delay, 10u);
    EXPECT_EQ(m.actions[3].delay, 20u);
    EXPECT_EQ(m.actions[4].delay, 12u);  // row 2's old delay goes on to the last new row
}

TEST(MacroBudget, States) {
    std::vector<MacroRecord> macros = {NewMacro("abcd", 1)};
    macros[0].actionCount = 10;  // 16 + 2 + 4 + 40 = 62 bytes, 70 with the name
    struct Case {
        uint32_t capacity;
        BudgetState state;
        uint32_t used;
    };
    // Capacity 0 means the limit is not known, so the full size is shown. At 69 the names no
    // longer fit but 62 bytes do; at 61 even the nameless form is too big, and its size is the one
    // reported.
    const Case cases[] = {{0, BudgetState::Unknown, 70},
                          {70, BudgetState::Fits, 70},
                          {69, BudgetState::NamesDropped, 62},
                          {62, BudgetState::NamesDropped, 62},
                          {61, BudgetState::TooBig, 62}};
    for (const Case& c : cases) {
        const MacroBudgetView v = MacroBudgetAgainst(macros, c.capacity);
        EXPECT_EQ(v.state, c.state) << c.capacity;
        EXPECT_EQ(v.usedBytes, c.used) << c.capacity;
    }
}

}  // namespace
}  // namespace keyvane
