// The main window's pictures that follow its state: Flip and the arrows that point at it, the
// lock and bank indicators, and checked buttons.
#include <QEnterEvent>
#include <QTest>

#include "main_window_shell_fixture.h"
#include "model/key_button_map.h"
#include "model/profile_settings.h"
#include "ui/control_ids/main.h"
#include "ui/main_indicators.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

// Checks pictures by comparing them with each other: a widget is grabbed before and after a change
// of state, and the two images must differ, or match again once the state is back. No reference
// images are needed, so the tests do not depend on what a picture shows, only on its following the
// state. Where the picture alone would say too little, the stored flip setting, the arrow's
// picture key or the enabled state is checked as well.
QImage Look(QWidget* w) { return w->grab().toImage(); }

// Sends the event straight to the widget without moving a real pointer, so a widget stays hovered
// until it is sent the matching Leave.
void Hover(QWidget* w, bool enter) {
    if (enter) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

TEST_F(MainWindowShellTest, FlipSwapsTheTopRowAndIsKept) {
    auto rowEnabled = [this](int first, int last) {
        bool all = true;
        for (int id = first; id <= last; ++id) all = all && enabled(id);
        return all;
    };
    auto rowDisabled = [this](int first, int last) {
        bool none = true;
        // enabled() is also false for a control that does not exist, so its existence is checked
        // too; otherwise an absent button would pass as disabled.
        for (int id = first; id <= last; ++id) none = none && dlg->Control(id) && !enabled(id);
        return none;
    };
    ASSERT_EQ(ReadFlip(), 0);
    EXPECT_TRUE(rowEnabled(kFirstF, kLastF));
    EXPECT_TRUE(rowDisabled(kFirstD, kLastD));
    const QImage fState = Look(dlg->Control(kFlipState));

    click(kFlip1);
    EXPECT_EQ(ReadFlip(), 1) << "the choice is stored";
    EXPECT_TRUE(rowDisabled(kFirstF, kLastF));
    EXPECT_TRUE(rowEnabled(kFirstD, kLastD));
    EXPECT_NE(Look(dlg->Control(kFlipState)), fState) << "the state picture shows D";
    EXPECT_FALSE(enabled(kFlipState));

    // The second switch undoes what the first one did, so both work on the same setting.
    click(kFlip2);
    EXPECT_EQ(ReadFlip(), 0);
    EXPECT_TRUE(rowEnabled(kFirstF, kLastF));
    EXPECT_TRUE(rowDisabled(kFirstD, kLastD));
    EXPECT_EQ(Look(dlg->Control(kFlipState)), fState);
}

TEST_F(MainWindowShellTest, ArrowsShowWhileThePointerIsOverAFlipSwitch) {
    MainIndicators* strip = dlg->indicators();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(dlg->Control(kLeftFlipArrow)->isVisible());
    EXPECT_FALSE(dlg->Control(kRightFlipArrow)->isVisible());

    Hover(dlg->Control(kFlip1), true);
    EXPECT_TRUE(dlg->Control(kLeftFlipArrow)->isVisible());
    EXPECT_FALSE(dlg->Control(kRightFlipArrow)->isVisible());
    EXPECT_EQ(strip->arrowKey(), "DOWN_ARROW_LEFT1");
    const QImage first = Look(dlg->Control(kLeftFlipArrow));
    QTest::qWait(MainIndicators::kArrowFrameMs + 100);
    // Either frame is accepted, because a slow run may see the timer step twice and land on the
    // first picture again.
    EXPECT_TRUE(strip->arrowKey() == "DOWN_ARROW_LEFT2" || strip->arrowKey() == "DOWN_ARROW_LEFT1");
    // Flips without a click, so the pointer still counts as resting on the switch and the arrow
    // stays up.
    strip->flip();
    // Only the start is compared, as the number at the end depends on when the timer last stepped.
    EXPECT_TRUE(strip->arrowKey().startsWith("UP_ARROW_LEFT")) << "Flip 1 points the other way";
    EXPECT_NE(Look(dlg->Control(kLeftFlipArrow)), first);
    Hover(dlg->Control(kFlip1), false);
    EXPECT_FALSE(dlg->Control(kLeftFlipArrow)->isVisible());
    EXPECT_TRUE(strip->arrowKey().isEmpty());

    Hover(dlg->Control(kFlip2), true);
    EXPECT_TRUE(dlg->Control(kRightFlipArrow)->isVisible());
    // The flip from above is still in force, so this arrow points up from its first frame.
    EXPECT_EQ(strip->arrowKey(), "UP_ARROW_RIGHT1");
    Hover(dlg->Control(kFlip2), false);
}

TEST_F(MainWindowShellTest, IndicatorsArePlacedDisabledAndTheBankLightsAB) {
    for (int id : {kCapsLock, kNumLock, kScrollLock, kBank}) {
        ASSERT_NE(dlg->Control(id), nullptr) << id;
        EXPECT_TRUE(dlg->Control(id)->isVisible()) << id;
        EXPECT_FALSE(enabled(id)) << id;
    }
    const QImage bankA = Look(dlg->Control(kBank));
    dlg->showGBank(1);
    EXPECT_NE(Look(dlg->Control(kBank)), bankA) << "bank B lights the indicator";
    dlg->showGBank(0);
    EXPECT_EQ(Look(dlg->Control(kBank)), bankA);
}

TEST_F(MainWindowShellTest, CheckedButtonsLookDifferent) {
    // The active profile, an assigned G key: a checked button has a picture of its own.
    for (int id : {kProfile2, GButtonControlIds[0]}) {
        CPngButton* b = button(id);
        ASSERT_NE(b, nullptr);
        // Unchecked first, so that the comparison does not depend on the state the window gave the
        // button.
        b->SetChecked(false);
        const QImage off = Look(b);
        b->SetChecked(true);
        EXPECT_NE(Look(b), off) << id;
        b->SetChecked(false);
    }
}

}  // namespace
}  // namespace keyvane::test
