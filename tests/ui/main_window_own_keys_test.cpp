// The keys the main window keeps to itself: Return and Escape never hide it, and the arrows leave
// the focused effect list as it is.
#include <QComboBox>
#include <QTest>

#include "main_window_shell_fixture.h"
#include "model/key_button_map.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

TEST_F(MainWindowShellTest, ReturnAndEscapeNeverHideTheWindow) {
    for (QWidget* target : {static_cast<QWidget*>(dlg.get()), dlg->Control(kApply), dlg->Control(KeyButtonControlId(0x1E))}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
            EXPECT_TRUE(dlg->isVisible()) << "key " << key;
        }
    }
    // Close and Cancel still hide it.
    click(2);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowShellTest, ArrowsDoNotChangeTheFocusedEffectList) {
    // The effect list is found by its id when a key comes, whoever created it.
    QComboBox* list = qobject_cast<QComboBox*>(dlg->Control(kEffectList));
    if (!list) {
        list = new QComboBox(dlg.get());
        list->addItems({"one", "two", "three"});
        list->show();
        dlg->RegisterControl(kEffectList, list);
    }
    list->setCurrentIndex(1);
    list->setFocus();
    QApplication::processEvents();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) QTest::keyClick(list, key);
    EXPECT_EQ(list->currentIndex(), 1);
    // Another control with the focus gets its arrows.
    QComboBox other(dlg.get());
    other.addItems({"one", "two"});
    other.show();
    other.setFocus();
    QTest::keyClick(&other, Qt::Key_Down);
    EXPECT_EQ(other.currentIndex(), 1);
}

}  // namespace
}  // namespace keyvane::test
