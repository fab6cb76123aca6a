/*
 * Exercises CReportCtrl, a list with check boxes, in-place editing, movable rows and header
 * sorting, through simulated mouse and key input as well as direct calls. The fixture shows a
 * three-column list and records what it sends out: the Notified signal as triples, and the
 * check-change callback as row numbers. Tests fill in rows, act on them, and compare states, texts
 * and these records, clearing a record first where the setup has already added to it.
 */
#include "controls/report_ctrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <tuple>
#include <vector>

namespace keyvane {
namespace {

// A shown list of three columns (key, action, delay) and the notifications it sent.
class ReportCtrlTest : public ::testing::Test {
  protected:
    ReportCtrlTest() {
        list.InsertColumn(0, QStringLiteral("Key"), ColumnLeft, 120);
        list.InsertColumn(1, QStringLiteral("Action"), ColumnCenter, 120);
        list.InsertColumn(2, QStringLiteral("Delay"), ColumnRight, 120);
        // Three columns of 120 pixels need 360, so at this width every cell is in view and can be
        // clicked.
        list.resize(400, 300);
        list.show();
        QObject::connect(&list, &CReportCtrl::Notified,
                         [this](int code, int a, int b) { notes.emplace_back(code, a, b); });
        list.SetCheckChangeCallback([this](int row, CReportCtrl*) { checkChanges.push_back(row); });
    }

    void AddRows(const std::vector<std::vector<const char*>>& rows) {
        for (const auto& texts : rows) {
            // Inserting at the current count appends. The first text creates the row and the
            // others fill its remaining columns.
            const int row = list.InsertItem(list.GetItemCount(), QString::fromUtf8(texts[0]));
            for (int c = 1; c < static_cast<int>(texts.size()); ++c) {
                list.SetItemText(row, c, QString::fromUtf8(texts[static_cast<size_t>(c)]));
            }
        }
        // Lets the view finish any pending layout, so that the cell rectangles used for clicking
        // match the new rows.
        QCoreApplication::processEvents();
    }
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) list.InsertItem(i, QStringLiteral("row %1").arg(i));
        QCoreApplication::processEvents();
    }

    // The point is in viewport coordinates, which is why the click helpers aim at the viewport and
    // not at the list itself.
    QPoint CellCentre(int row, int column) const {
        return list.visualRect(list.model()->index(row, column)).center();
    }
    void Click(int row, int column) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CellCentre(row, column)); }
    void ClickBox(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.CheckBoxRect(row).center());
    }
    void ClickHeader(int column) {
        QHeaderView* header = list.horizontalHeader();
        // Ten pixels inside the section keeps the click off its border, where a header would start
        // a resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    std::vector<int> Rows(uint32_t flags) const {
        std::vector<int> rows;
        // GetNextItem looks after the given row, so -1 starts the walk at row 0, and a negative
        // result ends it.
        for (int row = list.GetNextItem(-1, flags); row >= 0; row = list.GetNextItem(row, flags)) rows.push_back(row);
        return rows;
    }
    std::vector<QString> Column(int column) const {
        std::vector<QString> texts;
        for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.GetItemText(row, column));
        return texts;
    }

    CReportCtrl list;
    std::vector<std::tuple<int, int, int>> notes;
    std::vector<int> checkChanges;
};

TEST_F(ReportCtrlTest, StateFlagsSelectRows) {
    AddRows(4);
    list.SetItemStates(1, StateSelected);
    // Row 1 stays selected when row 3 is selected too. The rows now are: 0 plain, 1 selected, 2
    // checked, and 3 selected, focused and checked.
    list.SetItemStates(3, StateSelected | StateFocused | StateChecked);
    list.SetItemStates(2, StateChecked);

    struct Case {
        uint32_t flags;
        std::vector<int> rows;
    };
    // Flags combine as "and": StateSelected | StateChecked fits row 3 alone, as row 1 is not
    // checked and row 2 not selected. A flag together with its opposite fits no row, and 0 places
    // no condition.
    for (const Case& c : {
             Case{StateAll, {0, 1, 2, 3}},
             Case{StateAll | StateSelected, {0, 1, 2, 3}},  // "all" wins over the rest
             Case{0, {0, 1, 2, 3}},
             Case{StateSelected, {1, 3}},
             Case{StateUnselected, {0, 2}},
             Case{StateChecked, {2, 3}},
             Case{StateSelected | StateChecked, {3}},
             Case{StateUnselected | StateUnchecked, {0}},
             Case{StateFocused, {3}},
             Case{StateUnfocused | StateSelected, {1}},
             Case{StateSelected | StateUnselected, {}},
         }) {
        EXPECT_EQ(Rows(c.flags), c.rows) << "flags " << c.flags;
        // Counting and walking must agree for the same flags.
        EXPECT_EQ(list.GetItemCount(c.flags), static_cast<int>(c.rows.size())) << "flags " << c.flags;
    }
    EXPECT_EQ(list.GetNextItem(1, StateSelected), 3);
    EXPECT_EQ(list.GetNextItem(3, StateSelected), -1);

    // The opposite flags clear a state; flags that are left out leave theirs alone.
    list.SetItemStates(3, StateUnselected | StateUnchecked | StateUnfocused);
    EXPECT_EQ(Rows(StateSelected), std::vector<int>{1});
    EXPECT_EQ(Rows(StateChecked), std::vector<int>{2});
    EXPECT_EQ(list.GetItemCount(StateFocused), 0);
    // Rows 3 and 2 were checked in that order, then row 3 was unchecked. Selecting row 1 adds
    // nothing, since this callback is for check changes.
    EXPECT_EQ(checkChanges, (std::vector<int>{3, 2, 3}));

    // Rows that do not exist: queries answer -1 or false, changes do nothing.
    EXPECT_FALSE(list.SetItemStates(4, StateChecked));
    EXPECT_FALSE(list.ExamItemStates(-1, StateAll));
    EXPECT_EQ(list.GetItemText(9, 0), QString());
    // The columns are 0 to 2, so 3 does not exist.
    EXPECT_FALSE(list.SetItemText(0, 3, QStringLiteral("x")));
    EXPECT_EQ(list.InsertItem(-1, QStringLiteral("x")), -1);
    // An index past the end appends, so 99 becomes row 4, while the negative index above is
    // refused.
    EXPECT_EQ(list.InsertItem(99, QStringLiteral("Last")), 4);
    EXPECT_EQ(list.FindItem(QStringLiteral("LAST")), 4);
    // The search ignores case but compares the whole text, so "row" does not find "row 0".
    EXPECT_EQ(list.FindItem(QStringLiteral("row")), -1);
    EXPECT_EQ(list.MoveUp(7), -1);
    EXPECT_FALSE(list.DeleteItem(7, true));
}

TEST_F(ReportCtrlTest, SingleStyleKeepsOneRowChecked) {
    AddRows(4);
    list.SetItemStates(0, StateChecked);
    list.SetItemStates(1, StateChecked);
    list.SetCheckStyle(CheckSingle);  // leaves the first checked row
    EXPECT_EQ(Rows(StateChecked), std::vector<int>{0});
    // Drops the changes made during setup, so that the next check alone is recorded.
    checkChanges.clear();

    list.SetItemStates(2, StateChecked);
    EXPECT_EQ(Rows(StateChecked), std::vector<int>{2});
    // Checking row 2 first unchecks row 0, and each of the two changes calls the callback.
    EXPECT_EQ(checkChanges, (std::vector<int>{0, 2}));

    // Without check boxes no row is checked and none can be.
    list.SetCheckStyle(CheckNone);
    list.SetItemStates(1, StateChecked);
    EXPECT_EQ(list.GetItemCount(StateChecked), 0);
    EXPECT_TRUE(list.CheckBoxRect(1).isEmpty());
}

TEST_F(ReportCtrlTest, ClickingACheckBoxFollowsTheStyle) {
    struct Case {
        int style;
        std::vector<int> checkedBefore;
        int clicked;
        std::vector<int> checkedAfter;
        bool notified;
    };
    for (const Case& c : {
             Case{CheckNormal, {0}, 2, {0, 2}, true},
             Case{CheckNormal, {0, 2}, 2, {0}, true},
             Case{CheckSingle, {0}, 2, {2}, true},
             Case{CheckSingle, {2}, 2, {}, true},  // unchecking stays unchecked
             Case{CheckReadOnly, {0}, 2, {0}, false},
             Case{CheckReadOnly, {0}, 0, {0}, false},
         }) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " row " << c.clicked);
        // Starts each case from fresh rows, so no check or selection carries over from the one
        // before.
        list.DeleteAllItems();
        AddRows(3);
        list.SetCheckStyle(c.style);
        // The read-only style stops clicks, not code: SetItemStates still checks row 0 under it.
        for (int row : c.checkedBefore) list.SetItemStates(row, StateChecked);
        // Gives the Ctrl click on row 2 another selected row, which the list then has to deselect.
        list.SetItemStates(0, StateSelected);
        notes.clear();

        int selfChange = 0;
        // Notes the flag's value at each selection change, so the list's own changes can be told
        // from the click's.
        std::vector<int> flagDuringSelection;
        list.SetSelfChangeFlag(&selfChange);
        auto connection = QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged,
                                           [&] { flagDuringSelection.push_back(selfChange); });
        // With Ctrl the click itself adds the row to the selection; the list then leaves it the
        // only selected row, telling the owner through the flag that this change is its own.
        ClickBox(c.clicked, Qt::ControlModifier);
        // The lambda refers to variables of this loop pass, so it must be disconnected before they
        // go out of scope.
        QObject::disconnect(connection);
        // The list outlives selfChange, so its pointer to it has to be taken back here.
        list.SetSelfChangeFlag(nullptr);

        EXPECT_EQ(Rows(StateChecked), c.checkedAfter);
        if (c.notified) {
            ASSERT_EQ(notes.size(), 1u);
            // The notification carries the row and the mouse action, here the press of the left
            // button.
            EXPECT_EQ(notes[0], std::make_tuple(ReportNotifyCheck, c.clicked, MouseLeftDown));
            EXPECT_EQ(Rows(StateSelected), std::vector<int>{c.clicked});
            EXPECT_EQ(list.GetNextItem(-1, StateFocused), c.clicked);
            ASSERT_FALSE(flagDuringSelection.empty());
            EXPECT_EQ(flagDuringSelection.back(), 1);  // the list's own re-selection
            // The flag is lowered again once the list's own change is over.
            EXPECT_EQ(selfChange, 0);
        } else {
            EXPECT_TRUE(notes.empty());
        }
        EXPECT_EQ(list.GetEditingRow(), -1);
    }
}

TEST_F(ReportCtrlTest, SecondClickOnASelectedRowEditsTheCell) {
    AddRows({{"A", "down", "120"}, {"B", "up", "0"}});
    list.SetEditable(true);
    Click(1, 2);
    // The first click only selects the row. The second one finds it selected and opens the edit.
    EXPECT_EQ(Rows(StateSelected), std::vector<int>{1});
    EXPECT_EQ(list.GetEditingRow(), -1);

    Click(1, 2);
    ASSERT_EQ(list.GetEditingRow(), 1);
    EXPECT_EQ(list.GetEditingColumn(), 2);
    QLineEdit* box = list.EditBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    // The whole text starts out selected, so typing 250 replaces the 0 instead of giving 0250.
    EXPECT_EQ(box->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(box->geometry(), list.visualRect(list.model()->index(1, 2)));
    // The edit box takes over the alignment of its column, which was inserted with ColumnRight.
    EXPECT_EQ(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    QTest::keyClicks(box, QStringLiteral("250"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(list.GetItemText(1, 2), QStringLiteral("250"));
    EXPECT_FALSE(box->isVisible());
    ASSERT_EQ(notes.size(), 1u);
    // An edit notification carries the row and the column of the committed cell.
    EXPECT_EQ(notes[0], std::make_tuple(ReportNotifyEdit, 1, 2));

    // A list that is not editable only selects.
    list.SetEditable(false);
    Click(0, 0);
    // The second click lands on a selected row and would open an edit if the list were editable.
    Click(0, 0);
    EXPECT_EQ(list.GetEditingRow(), -1);
}

TEST_F(ReportCtrlTest, EndingAnEdit) {
    AddRows({{"A", "down", "120"}, {"B", "up", "0"}});
    EXPECT_EQ(list.StartEdit(0, 2), 0);  // not editable
    list.SetEditable(true);
    // Column 3 and, on the next line, row 2 are each one past the end, and both are refused with
    // 0.
    EXPECT_EQ(list.StartEdit(0, 3), 0);
    EXPECT_EQ(list.StartEdit(2, 0), 0);
    ASSERT_EQ(list.StartEdit(0, 2), 1);
    // Starting again on the cell already being edited also reports success.
    EXPECT_EQ(list.StartEdit(0, 2), 1);
    // Starting an edit from code selects the row, as a click would.
    EXPECT_EQ(Rows(StateSelected), std::vector<int>{0});

    // Unchanged text: no change, no notification.
    EXPECT_FALSE(list.EndEdit(true));
    EXPECT_TRUE(notes.empty());

    // Escape cancels a changed text.
    list.StartEdit(0, 0);
    list.EditBox()->setText(QStringLiteral("Z"));
    QTest::keyClick(list.EditBox(), Qt::Key_Escape);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("A"));
    EXPECT_EQ(list.GetEditingRow(), -1);

    // The before-commit callback may rewrite the text or refuse it.
    list.SetBeforeCommitCallback([](QLineEdit* box, CReportCtrl*) {
        // The callback works on the box before its text is stored, so "press" arrives in the cell
        // as "PRESS", and "no" becomes "NO" and is refused.
        box->setText(box->text().toUpper());
        return box->text() != QStringLiteral("NO");
    });
    list.StartEdit(1, 1);
    list.EditBox()->setText(QStringLiteral("press"));
    EXPECT_TRUE(list.EndEdit(true));
    EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("PRESS"));
    list.StartEdit(1, 1);
    list.EditBox()->setText(QStringLiteral("no"));
    EXPECT_FALSE(list.EndEdit(true));
    EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("PRESS"));
    // The refused text sends nothing; the single entry comes from "PRESS".
    EXPECT_EQ(notes, (std::vector<std::tuple<int, int, int>>{{ReportNotifyEdit, 1, 1}}));

    // Starting another edit commits the current one; editing off commits too.
    list.StartEdit(0, 1);
    list.EditBox()->setText(QStringLiteral("x"));
    list.StartEdit(1, 0);
    // The capital X shows that a commit caused by starting another edit goes through the
    // before-commit callback as well.
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("X"));
    list.EditBox()->setText(QStringLiteral("c"));
    list.SetEditable(false);
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("C"));
}

TEST_F(ReportCtrlTest, EditCallbacksShapeTheEdit) {
    // Longer than the edit limit, to show that the limit applies to typing and not to a text
    // already in the cell.
    const QString longText(150, QLatin1Char('w'));
    AddRows({{"A", "down", "120"}});
    list.SetItemText(0, 1, longText);
    list.SetEditable(true);

    // A numeric edit takes digits only.
    list.SetBeginEditCallback([](CReportCtrl* l, uint32_t* styles) {
        // The list notes the cell before it calls back, so the callback can ask for the column.
        // The styles are changed through the pointer, and returning false refuses the edit.
        if (l->GetEditingColumn() == 2) *styles |= EditStyleNumber;
        return l->GetEditingColumn() != 0;  // the key column is edited some other way
    });
    ASSERT_EQ(list.StartEdit(0, 2), 1);
    list.EditBox()->clear();
    QTest::keyClicks(list.EditBox(), QStringLiteral("12a3"));
    EXPECT_EQ(list.EditBox()->text(), QStringLiteral("123"));
    // Commits 123 over 120; this is the value that the last part of the test expects to find
    // unchanged.
    list.EndEdit(true);

    // Refused: the row is selected, no edit box, and ending it changes nothing.
    EXPECT_EQ(list.StartEdit(0, 0), 0);
    EXPECT_FALSE(list.EditBox()->isVisible());
    // A refused edit still leaves its row noted as the editing row, so a non-negative
    // GetEditingRow does not prove that the box is open.
    EXPECT_EQ(list.GetEditingRow(), 0);
    EXPECT_FALSE(list.EndEdit(true));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("A"));

    // Typing stops at the limit, but a longer text survives an edit unchanged.
    ASSERT_EQ(list.StartEdit(0, 1), 1);
    EXPECT_EQ(list.EditBox()->text(), longText);
    EXPECT_FALSE(list.EndEdit(true));
    EXPECT_EQ(list.GetItemText(0, 1), longText);
    list.SetItemText(0, 1, QStringLiteral("short"));
    list.StartEdit(0, 1);
    QTest::keyClicks(list.EditBox(), QString(120, QLatin1Char('k')));
    // The keys replace the selected "short", and those beyond the limit are dropped.
    EXPECT_EQ(list.EditBox()->text().size(), EditTextLimit);
    // Cancelled, so no second edit notification is added to the count checked at the end.
    list.EndEdit(false);

    // An end-edit callback that stops the ending returns its result and forgets the cell.
    list.SetEndEditCallback([](CReportCtrl*, bool commit, int* result) {
        *result = commit ? 1 : 0;
        // Returning 0 stops the normal ending, and EndEdit hands back *result instead. That is why
        // it returns true although 999 is not stored.
        return 0;
    });
    list.StartEdit(0, 2);
    list.EditBox()->setText(QStringLiteral("999"));
    EXPECT_TRUE(list.EndEdit(true));
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("123"));
    EXPECT_EQ(list.GetEditingRow(), -1);
    EXPECT_FALSE(list.EditBox()->isVisible());
    EXPECT_EQ(notes.size(), 1u);  // only the numeric edit was committed
}

TEST_F(ReportCtrlTest, MovedRowsKeepTextsStatesColoursAndValues) {
    AddRows({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}});
    // The values 100 to 103 mark the rows, so each can be recognised after it has moved.
    for (int row = 0; row < 4; ++row) list.SetItemData(row, 100 + row);
    // Column -1 colours the whole row, whereas the text colour below is set for column 0 alone.
    // Colours keep red in the low byte, so 0x0000FF is red.
    list.SetItemBkColor(1, -1, 0x0000FF);
    list.SetItemTextColor(1, 0, 0x00FF00);
    list.SetItemStates(1, StateSelected | StateFocused | StateChecked);

    // Row 1 moves down by two, and the result is its new index, 3. Rows C and D each move up by
    // one.
    EXPECT_EQ(list.MoveDown(1, 2), 3);
    EXPECT_EQ(Column(0), (std::vector<QString>{"A", "C", "D", "B"}));
    EXPECT_EQ(list.GetItemText(3, 1), QStringLiteral("2"));
    EXPECT_EQ(list.GetItemData(3), 101);
    EXPECT_TRUE(list.ExamItemStates(3, StateSelected | StateFocused | StateChecked));
    EXPECT_EQ(list.GetItemCount(StateSelected | StateChecked), 1);
    EXPECT_EQ(list.model()->index(3, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(list.model()->index(3, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::green));
    // A cell without a colour of its own returns an invalid value, which leaves the view to use
    // its default.
    EXPECT_FALSE(list.model()->index(0, 0).data(Qt::BackgroundRole).isValid());

    struct Case {
        const char* what;
        int (CReportCtrl::*move)(int);
        int row;
        int result;
        std::vector<QString> order;
    };
    // The cases build on each other: each one starts from the order the previous one left.
    for (const Case& c : {
             Case{"last row down stays last", &CReportCtrl::MoveToBottom, 3, 3,
                  {"A", "C", "D", "B"}},
             Case{"to the top", &CReportCtrl::MoveToTop, 2, 0, {"D", "A", "C", "B"}},
             Case{"top row to the top", &CReportCtrl::MoveToTop, 0, 0, {"D", "A", "C", "B"}},
             Case{"to the bottom", &CReportCtrl::MoveToBottom, 1, 3, {"D", "C", "B", "A"}},
         }) {
        EXPECT_EQ((list.*c.move)(c.row), c.result) << c.what;
        EXPECT_EQ(Column(0), c.order) << c.what;
    }
    // Moves stop at the ends: the last row stays at 3, and the first stays at 0 even when asked to
    // go up five.
    EXPECT_EQ(list.MoveDown(3, 1), 3);
    EXPECT_EQ(list.MoveUp(0, 5), 0);
    EXPECT_EQ(list.MoveUp(2, 1), 1);
    EXPECT_EQ(Column(0), (std::vector<QString>{"D", "B", "C", "A"}));
    // Row B is still selected and checked after all these moves, now at index 1.
    EXPECT_TRUE(list.ExamItemStates(1, StateSelected | StateChecked));

    // Row -1 with column -1 colours every cell; 0xFF0000 is blue in this byte order.
    list.SetItemBkColor(-1, -1, 0xFF0000);
    EXPECT_EQ(list.model()->index(3, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
    // A colour of -1 takes the cell's colour away again.
    list.SetItemBkColor(1, 1, -1);
    EXPECT_FALSE(list.model()->index(1, 1).data(Qt::BackgroundRole).isValid());
}

TEST_F(ReportCtrlTest, DeletingSelectsTheNeighbour) {
    struct Case {
        int rows;
        int deleted;
        bool selectNeighbour;
        std::vector<int> selected;
        QString selectedText;
    };
    for (const Case& c : {
             // After row 1 is deleted, the following row slides into its index, so the selection
             // stays at 1 but now shows "row 2".
             Case{3, 1, true, {1}, "row 2"},
             Case{3, 2, true, {1}, "row 1"},  // the last row: the one before it
             Case{1, 0, true, {}, ""},
             Case{3, 1, false, {}, ""},
         }) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, delete " << c.deleted);
        list.DeleteAllItems();
        AddRows(c.rows);
        list.SetItemStates(c.deleted, StateSelected | StateFocused);
        EXPECT_TRUE(list.DeleteItem(c.deleted, c.selectNeighbour));
        EXPECT_EQ(list.GetItemCount(), c.rows - 1);
        EXPECT_EQ(Rows(StateSelected), c.selected);
        if (!c.selected.empty()) {
            EXPECT_EQ(list.GetItemText(c.selected[0], 0), c.selectedText);
        }
    }

    list.DeleteAllItems();
    AddRows(5);
    list.SetItemStates(1, StateChecked);
    list.SetItemStates(3, StateChecked);
    // The result is the number of rows deleted. Rows 1 and 3 both go, although deleting the first
    // shifts the second.
    EXPECT_EQ(list.DeleteAllItems(StateChecked), 2);
    EXPECT_EQ(Column(0), (std::vector<QString>{"row 0", "row 2", "row 4"}));
}

TEST_F(ReportCtrlTest, DeletingTheEditedRowDropsItsEdit) {
    AddRows({{"A"}, {"B"}, {"C"}});
    list.SetEditable(true);
    list.StartEdit(2, 0);
    list.EditBox()->setText(QStringLiteral("changed"));
    list.DeleteItem(0, false);  // another row: the edit is committed first
    // The text was stored in row 2, which became row 1 when row 0 was removed.
    EXPECT_EQ(Column(0), (std::vector<QString>{"B", "changed"}));
    list.StartEdit(1, 0);
    list.EditBox()->setText(QStringLiteral("gone"));
    list.DeleteItem(1, false);
    // "gone" is not written to any row: the edit ends with its row, and the box is hidden.
    EXPECT_EQ(Column(0), std::vector<QString>{"B"});
    EXPECT_EQ(list.GetEditingRow(), -1);
    EXPECT_FALSE(list.EditBox()->isVisible());
}

TEST_F(ReportCtrlTest, HeaderClicksSort) {
    AddRows({{"b", "10"}, {"C", "9"}, {"a", "200"}, {"d", "9"}});
    list.SetItemStates(2, StateSelected);
    int before = 0;
    int after = 0;
    list.SetSortCallbacks([&](CReportCtrl*) { ++before; }, [&](CReportCtrl*) { ++after; });

    ClickHeader(1);
    // The order is numeric. Compared as text, "10" and "200" would come before "9".
    EXPECT_EQ(Column(1), (std::vector<QString>{"9", "9", "10", "200"}));
    EXPECT_EQ(Column(0), (std::vector<QString>{"C", "d", "b", "a"}));  // equal keys keep their order
    // The selection travels with its row: "a" was selected at index 2 and now sits at 3.
    EXPECT_EQ(list.GetItemText(list.GetNextItem(-1, StateSelected), 0), QStringLiteral("a"));
    ClickHeader(1);
    // A second click on the same column reverses the order.
    EXPECT_EQ(Column(1), (std::vector<QString>{"200", "10", "9", "9"}));
    ClickHeader(0);
    // A newly clicked column starts ascending again. Case is ignored, or "C" would come before
    // "a".
    EXPECT_EQ(Column(0), (std::vector<QString>{"a", "b", "C", "d"}));
    // A sort notification carries the column and then the direction, 1 for ascending and 0 for
    // descending.
    EXPECT_EQ(notes, (std::vector<std::tuple<int, int, int>>{
                         {ReportNotifySort, 1, 1}, {ReportNotifySort, 1, 0}, {ReportNotifySort, 0, 1}}));
    // Each of the three sorts calls both callbacks once.
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);

    // Without header buttons, or when not sortable, a header click does nothing.
    list.SetHeaderButtons(false);
    ClickHeader(1);
    list.SetHeaderButtons(true);
    list.SetSortable(false);
    ClickHeader(1);
    EXPECT_EQ(Column(0), (std::vector<QString>{"a", "b", "C", "d"}));
    // The two ignored clicks add no notification, so the count stays at three.
    EXPECT_EQ(notes.size(), 3u);
}

}  // namespace
}  // namespace keyvane
