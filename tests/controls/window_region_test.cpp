#include "controls/window_region.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace keyvane {
namespace {

TEST(WindowRegionTest, KeepsEveryPixelThatIsNotPureWhite) {
    // A 6 x 3 fixture: a near-white pixel stays, pure white goes.
    QImage shape(6, 3, QImage::Format_RGB32);
    shape.fill(Qt::white);
    shape.setPixel(1, 0, qRgb(0, 0, 0));
    shape.setPixel(2, 0, qRgb(254, 255, 255));
    shape.setPixel(4, 0, qRgb(10, 20, 30));
    shape.setPixel(0, 2, qRgb(255, 255, 254));
    const QRegion region = RegionFromPicture(shape);
    QRegion expected;
    expected += QRect(1, 0, 2, 1);
    expected += QRect(4, 0, 1, 1);
    expected += QRect(0, 2, 1, 1);
    EXPECT_EQ(region, expected);
    // With a tolerance, near-white pixels match the key and are cut away too.
    EXPECT_EQ(RegionFromPicture(shape, qRgb(250, 250, 250), 5), QRegion(1, 0, 1, 1) + QRegion(4, 0, 1, 1));
}

TEST(WindowRegionTest, AllWhiteGivesAnEmptyRegion) {
    QImage shape(40, 30, QImage::Format_RGB32);
    shape.fill(Qt::white);
    EXPECT_TRUE(RegionFromPicture(shape).isEmpty());
    EXPECT_TRUE(RegionFromPicture(QImage()).isEmpty());
}

TEST(WindowRegionTest, ManyRunsGiveTheSameRegionAsOnePass) {
    // A checkerboard of 100 x 100: 5000 runs, three batches.
    QImage shape(100, 100, QImage::Format_RGB32);
    QRegion expected;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool in = (x + y) % 2 == 0;
            shape.setPixel(x, y, in ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            if (in) expected += QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(RegionFromPicture(shape), expected);
}

}  // namespace
}  // namespace keyvane
