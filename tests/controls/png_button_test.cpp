/*
 * Checks how CPngButton picks, cuts and draws its state pictures, and how the placement functions
 * apply layout entries to buttons and other controls. The fixture gives a button pictures whose
 * pixels encode their own position and slot, so one pixel of the grabbed button tells which
 * picture was drawn and from where. Further tests cover the frame mode, a caption without
 * pictures, double clicks, and a layout file written to a temporary folder.
 */
#include "controls/png_button.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "controls/skin_placement.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

// A state picture whose every pixel tells where it lies: red = x, green = y, blue = the slot.
QPixmap Coded(int slot) {
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Red wraps after 255, so x = 300 - 1 would read as 43; the tests probe columns below 256,
        // where red is x itself. Blue stays in a byte as well, since the highest slot, 6, gives
        // 240.
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y, slot * 40));
    }
    return QPixmap::fromImage(image);
}

class PngButtonTest : public ::testing::Test {
  protected:
    PngButtonTest() {
        for (int i = 0; i < 7; ++i) pictures[i] = Coded(i);
        // Slots 0 to 4 are normal, hover, pressed, disabled and checked. Slots 5 and 6 are left
        // for the alternate pictures.
        button.SetPictures(100, 50, &pictures[0], &pictures[1], &pictures[2], &pictures[3], &pictures[4]);
        button.setGeometry(100, 50, 60, 24);
    }
    // grab() paints the widget even when it is not on screen, so the drawing tests need no shown
    // window.
    QImage Drawn() { return button.grab().toImage(); }

    // The order of these members matters. They are destroyed in reverse, so the button goes before
    // the pictures whose addresses it was given, and before the parent, which would otherwise try
    // to delete a member.
    QWidget parent;
    QPixmap pictures[7];
    CPngButton button{&parent, 1058};
};

TEST_F(PngButtonTest, ChoosesThePictureByState) {
    using P = CPngButton::Picture;
    struct Case {
        bool enabled, alternate, down, hovered, checked;
        P expected;
    };
    // Rows set several flags at once to pin the precedence: disabled beats the alternate pictures,
    // those beat pressed, and pressed beats checked.
    const Case cases[] = {
        {true, false, false, false, false, P::Normal}, {true, false, false, false, true, P::Checked},
        {true, false, true, false, true, P::Pressed},  {false, false, false, false, true, P::Disabled},
        {false, true, true, false, true, P::Disabled}, {true, true, true, false, true, P::AlternateB},
    };
    for (const Case& c : cases) {
        button.setEnabled(c.enabled);
        // The last argument picks one of the two alternates, 1 being the second, hence AlternateB
        // in the last row. It has no effect while the alternate flag is false.
        button.SetAlternate(&pictures[5], &pictures[6], c.alternate, 1);
        button.setDown(c.down);
        button.SetChecked(c.checked);
        EXPECT_EQ(button.CurrentPicture(), c.expected);
    }
    // Hover comes after pressed and before checked.
    button.setEnabled(true);
    // The button is still checked from the last row, so a Hover result below proves that hover
    // beats checked. The alternates and the down state must go because both would win over hover.
    button.SetAlternate(nullptr, nullptr, false, 0);
    button.setDown(false);
    parent.show();
    QTest::mouseMove(&button, QPoint(5, 5));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(105, 55));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.CurrentPicture(), P::Hover);
}

TEST_F(PngButtonTest, CutsItsRegionFromOneLeftAndUpOfItsOffset) {
    const QImage drawn = Drawn();
    ASSERT_EQ(drawn.size(), QSize(60, 24));
    // The cut starts at (100 - 1, 50 - 1) = (99, 49), and the last pixel lies at (99 + 59, 49 +
    // 23) = (158, 72).
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(99, 49, 0));
    EXPECT_EQ(drawn.pixel(59, 23), qRgb(158, 72, 0));
    button.setEnabled(false);
    button.SetChecked(true);
    EXPECT_EQ(Drawn().pixel(0, 0), qRgb(99, 49, 3 * 40));  // disabled and checked: disabled picture
}

TEST_F(PngButtonTest, FrameModeDrawsOnlyTheFrame) {
    button.SetFrame(0x0000FF, 250, true);
    // The percentage is limited to 100, so 250 is stored as 100.
    EXPECT_EQ(button.framePercent(), 100);
    for (bool enabled : {true, false}) {
        button.setEnabled(enabled);
        const QImage drawn = Drawn();
        EXPECT_EQ(drawn.pixelColor(1, 1), QColor(255, 0, 0));              // stored colour 0x0000FF is red
        // If a picture were drawn, this pixel would be (99 + 30, 49 + 12) = (129, 61), with blue 0
        // for the normal slot or 3 * 40 = 120 for the disabled one.
        EXPECT_NE(drawn.pixel(30, 12), qRgb(129, 61, enabled ? 0 : 120));  // no picture inside
    }
}

TEST_F(PngButtonTest, WithoutPicturesStillDrawsItsCaption) {
    CPngButton bare(&parent);
    bare.setGeometry(0, 0, 80, 30);
    bare.setText(QStringLiteral("WWWW"));
    bare.SetCaptionStyle(true, 12, QStringLiteral("DejaVu Sans"), 0x00FF00, 0, 0, 0, 0, 37);
    EXPECT_EQ(bare.CurrentTextColour(), QColor(0, 255, 0));
    const QImage drawn = bare.grab().toImage();
    int green = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) green += QColor(drawn.pixel(x, y)).green() > 200;
    }
    EXPECT_GT(green, 10);
}

TEST_F(PngButtonTest, DoubleClickCountsAsAClick) {
    parent.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseDClick(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // One for the single click and one for the double click together with its release.
    EXPECT_EQ(clicks, 2);
}

TEST_F(PngButtonTest, PlacementReadersApplyLayoutEntries) {
    test::TempFolder folder;
    const auto file = folder / "Dlg.ini";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // CIniFile reads it. An entry holds x, y, width and height.
    std::ofstream(file) << "[BUTTONINFO]\nKEY=100,50,60,24\nUNUSED=1,1,40,20\nARROW=10,12,30,20\n"
                           "[BUTTONINFO2]\nFRAME1=200,100,30,20\n";
    const CIniFile layout(file);
    // isVisible() is false while a parent is hidden, so the visibility checks below mean something
    // only once the parent is shown.
    parent.show();
    CPngButton unused(&parent), arrow(&parent);
    QWidget label(&parent);
    PlaceImageButton(&button, layout, "BUTTONINFO", "KEY", &pictures[0], nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(button.geometry(), QRect(100, 50, 60, 24));
    EXPECT_EQ(button.offset(), QPoint(100, 50));
    EXPECT_TRUE(button.isVisible());
    // (1, 1) hides and disables an image button but only places any other control.
    PlaceImageButton(&unused, layout, "BUTTONINFO", "UNUSED", &pictures[0], nullptr, nullptr, nullptr,
                     nullptr);
    EXPECT_FALSE(unused.isVisible());
    EXPECT_FALSE(unused.isEnabled());
    PlaceControl(&label, layout, "BUTTONINFO", "UNUSED");
    EXPECT_EQ(label.geometry(), QRect(1, 1, 40, 20));
    PlaceControl(&label, layout, "BUTTONINFO", "MISSING");
    // A missing entry yields 1 for all four numbers, so the control shrinks to a single pixel at
    // (1, 1).
    EXPECT_EQ(label.geometry(), QRect(1, 1, 1, 1));
    label.resize(33, 44);
    // Only the position is taken from the entry; the 33 by 44 size set just before is kept.
    MoveControlTo(&label, layout, "BUTTONINFO", "KEY");
    EXPECT_EQ(label.geometry(), QRect(100, 50, 33, 44));
    // The first entry gives the place on screen and the second the offset into the picture. The
    // cut therefore starts at (200 - 1, 100 - 1), with blue 2 * 40 = 80 for slot 2.
    PlaceArrowButton(&arrow, layout, "BUTTONINFO", "ARROW", "BUTTONINFO2", "FRAME1", &pictures[2]);
    EXPECT_EQ(arrow.geometry(), QRect(10, 12, 30, 20));
    EXPECT_EQ(arrow.offset(), QPoint(200, 100));
    EXPECT_EQ(arrow.grab().toImage().pixel(0, 0), qRgb(199, 99, 80));
}

}  // namespace
}  // namespace keyvane
