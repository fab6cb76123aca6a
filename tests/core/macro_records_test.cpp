/*
 * Checks the rules for a single macro record and for the shared macro table. Names, counts, ids
 * and delays are held within fixed limits, even when a record comes with arbitrary bytes. The
 * table tests run on the working configuration fixture: they replace the whole table, look macros
 * up by id or position, and then free it.
 */
#include "model/macro_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/working_config_fixture.h"

namespace keyvane {
namespace {

MacroRecord Macro(uint16_t id, std::u16string_view name, uint16_t actions) {
    MacroRecord m = NewMacro(name, id);
    m.isNew = 0;
    // Only the count is set; the actions stay zero, which is enough where just the size matters.
    m.actionCount = actions;
    return m;
}

TEST(MacroRecords, BudgetSizes) {
    EXPECT_EQ(MacroBudgetOf({}).withoutNames, 16u);
    EXPECT_EQ(MacroBudgetOf({}).withNames, 16u);
    const std::vector<MacroRecord> two = {Macro(1, u"ab", 3), Macro(2, u"xyz", 5)};
    // 16 for the header, 2 * 2 for offsets, 2 * 4 for heads and 8 * 4 for actions make 60. Five
    // name units of two bytes bring it to 70.
    EXPECT_EQ(MacroBudgetOf(two).withoutNames, 60u);
    EXPECT_EQ(MacroBudgetOf(two).withNames, 70u);
}

TEST(MacroRecords, CountsAndNamesFromOutsideAreBounded) {
    MacroRecord m;
    std::memset(&m, 0x41, sizeof m);  // no NUL anywhere in the name, absurd count
    m.actionCount = 65535;
    // The count is limited when it is read, so loops and size sums that use this function stay
    // inside the record.
    EXPECT_EQ(MacroActionCount(m), 2000u);
    EXPECT_EQ(MacroRecordName(m).size(), 249u);
    EXPECT_EQ(MacroBudgetOf({&m, 1}).withoutNames, 16u + 2 + 4 + 8000);
}

TEST(MacroRecords, NamesAreCutTo249UnitsWithoutSplittingAPair) {
    MacroRecord m = NewMacro(std::u16string(300, u'x'), 1);
    EXPECT_EQ(MacroRecordName(m), std::u16string(249, u'x'));
    EXPECT_EQ(m.name[249], 0);
    std::u16string paired(248, u'x');
    paired += u"\U0001F600";  // units 248 and 249: the pair does not fit
    SetMacroRecordName(m, paired);
    // Unit 249 is reserved for the terminator. Keeping only the first half of the pair would leave
    // an invalid name, so both halves go.
    EXPECT_EQ(MacroRecordName(m), std::u16string(248, u'x'));
    SetMacroName(m, "Zoë \U0001F600");  // UTF-8 in and out
    EXPECT_EQ(MacroName(m), "Zoë \U0001F600");
    // Four single units and one surrogate pair make six.
    EXPECT_EQ(MacroRecordName(m).size(), 6u);
}

TEST(MacroRecords, NewMacroFieldsAndIds) {
    const MacroRecord m = NewMacro(u"Macro1", 3);
    EXPECT_EQ(MacroRecordName(m), u"Macro1");
    EXPECT_EQ(m.cycles, 1);
    EXPECT_EQ(m.isNew, 1);
    EXPECT_EQ(m.playMode, 0);
    EXPECT_EQ(m.id, 3);
    EXPECT_EQ(m.actionCount, 0);
    EXPECT_EQ(m.actions[1999].delay, 0u);

    EXPECT_EQ(NewMacroId(std::vector{Macro(1, u"a", 0), Macro(2, u"b", 0), Macro(4, u"c", 0)}), 3);
    EXPECT_EQ(NewMacroId({}), 1);
    std::vector<MacroRecord> full;
    // The ids run downwards, so the search cannot rely on a sorted list. With 1 to 100 all taken,
    // 0 means that no id is left.
    for (uint16_t id = 100; id >= 1; --id) full.push_back(Macro(id, u"m", 0));
    EXPECT_EQ(NewMacroId(full), 0);
}

TEST(MacroRecords, DefaultNamesSkipNamesTheListAlreadyBegins) {
    int counter = 7;
    EXPECT_EQ(NextDefaultMacroName(counter, "Macro", {}), "Macro1");  // empty list restarts
    const std::vector<std::string> names = {"Macro1", "MACRO2 copy", "macro"};
    // The comparison ignores case and looks at beginnings, so "MACRO2 copy" blocks Macro2, while
    // the shorter "macro" blocks nothing.
    EXPECT_EQ(NextDefaultMacroName(counter, "Macro", names), "Macro3");
    // Macro3 was never added to the list; the counter alone moves the next name on to Macro4.
    EXPECT_EQ(NextDefaultMacroName(counter, "Macro", names), "Macro4");
    const std::vector<std::string> tens = {"Macro1", "Macro10"};
    counter = 0;
    EXPECT_EQ(NextDefaultMacroName(counter, "Macro", tens), "Macro2");
    EXPECT_EQ(ClampMacroDelay(40001), 40000u);
    EXPECT_EQ(ClampMacroDelay(250), 250u);
}

class MacroTableTest : public test::WorkingConfigTest {};

TEST_F(MacroTableTest, LookupsByIdAndPosition) {
    // Position 0 is also the answer for an unknown id, so a caller cannot tell it from a match on
    // the first macro.
    EXPECT_EQ(MacroIndexById(1), 0);  // empty table
    ASSERT_TRUE(ReplaceMacroTable({Macro(5, u"five", 1), Macro(2, u"two", 1), Macro(2, u"dup", 1)}));
    EXPECT_EQ(MacroIndexById(5), 0);
    EXPECT_EQ(MacroIndexById(2), 1);  // the first of that id
    EXPECT_EQ(MacroIndexById(9), 0);
    EXPECT_EQ(MacroIdAt(1), 2);
    EXPECT_EQ(MacroIdAt(-1), 0);
    EXPECT_EQ(MacroIdAt(3), 0);
    {
        std::lock_guard lock(workingLock);
        EXPECT_EQ(MacroNameById(5), "five");
        EXPECT_EQ(MacroNameById(9), "");
    }
    // A table of 101 macros is over the limit, and the refusal must leave the three stored ones in
    // place.
    EXPECT_FALSE(ReplaceMacroTable(std::vector<MacroRecord>(101)));
    EXPECT_EQ(Working().macros.macroCount(), 3);
    FreeMacroTable();
    EXPECT_EQ(Working().macros.macroCount(), 0);
}

}  // namespace
}  // namespace keyvane
