/*
 * Checks how a slider turns pixels into positions and back, and how mouse, keys and wheel move it
 * within its range. The fixture puts a slider 100 pixels wide with range 0 to 4 into a visible
 * parent, so one position is 25 pixels. A spy records the slider's messages, which carry its id
 * and the new position.
 */
#include "controls/bitmap_slider.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace keyvane {
namespace {

class BitmapSliderTest : public ::testing::Test {
  protected:
    BitmapSliderTest() {
        slider.setGeometry(0, 0, 100, 18);
        slider.SetRange(0, 4);
        parent.show();
    }
    // The order of these members matters. They are destroyed in reverse, so the slider leaves its
    // parent before the parent goes; otherwise the parent would delete a child that is not on the
    // heap.
    QWidget parent;
    CBitmapSlider slider{&parent, 1178};
    QSignalSpy spy{&slider, &CBitmapSlider::sliderMessage};
};

TEST_F(BitmapSliderTest, MapsPixelsAndPositions) {
    EXPECT_EQ(slider.PixelOfPosition(1), 25);
    EXPECT_EQ(slider.PixelOfPosition(4), 100);
    EXPECT_EQ(slider.PositionOfPixel(30), 1);  // (30 + 10) / 100 * 4 = 1.6, truncated
    EXPECT_EQ(slider.PositionOfPixel(95), 4);  // clamped
    slider.SetVertical(true);
    slider.resize(18, 100);
    EXPECT_EQ(slider.PositionOfPixel(30), 1);  // 30 / 100 * 4, no shift
    slider.SetRange(3, 3);                     // empty range: no division by zero
    EXPECT_EQ(slider.PositionOfPixel(50), 3);
    EXPECT_EQ(slider.PixelOfPosition(3), 0);
}

TEST_F(BitmapSliderTest, ClickAndDragReportTheNewPosition) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(30, 9));
    EXPECT_EQ(slider.position(), 1);
    EXPECT_TRUE(slider.focused());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(30, 9));
    ASSERT_EQ(spy.count(), 2);  // the click and the release
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1178);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 1);
}

TEST_F(BitmapSliderTest, KeysMoveAndClamp) {
    struct Case {
        int start;
        Qt::Key key;
        int expected;
    };
    // A page is larger than the whole range, so the page keys have to clamp: 3 + 10 ends at 4 and
    // 3 - 10 at 0.
    slider.SetPageSize(10);
    const Case cases[] = {{3, Qt::Key_PageDown, 4}, {3, Qt::Key_PageUp, 0}, {1, Qt::Key_End, 4},
                          {3, Qt::Key_Home, 0},     {2, Qt::Key_Right, 3},  {2, Qt::Key_Down, 3},
                          {2, Qt::Key_Left, 1},     {0, Qt::Key_Up, 0}};
    for (const Case& c : cases) {
        slider.SetPosition(c.start);
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.position(), c.expected) << c.key;
    }
    // One message for each key, even for Up at 0, where the position stays; SetPosition itself
    // sends none.
    EXPECT_EQ(spy.count(), 8);
}

TEST_F(BitmapSliderTest, WheelMovesByOneEitherWay) {
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(40, 9));  // position 2, focused
    // Each turn starts where the last one ended: from 2 to 1, to 0 and back to 1. A positive delta
    // lowers the position.
    for (const auto& [delta, expected] : {std::pair{120, 1}, std::pair{240, 0}, std::pair{-120, 1}}) {
        QWheelEvent wheel(QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
        EXPECT_EQ(slider.position(), expected) << delta;
    }
}

TEST_F(BitmapSliderTest, DisabledSliderIgnoresInput) {
    slider.SetSliderEnabled(false);
    // Disabling stops the user's input only; the program can still set the position.
    slider.SetPosition(2);
    // Pixel 90 would give (90 + 10) / 100 * 4 = 4, as would End, so a position still at 2 shows
    // that both were ignored.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(90, 9));
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.position(), 2);
    EXPECT_EQ(spy.count(), 0);
}

}  // namespace
}  // namespace keyvane
