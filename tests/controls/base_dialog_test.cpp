#include "controls/base_dialog.h"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "controls/png_button.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

class BaseDialogTest : public ::testing::Test {
  protected:
    BaseDialogTest() {
        CBaseDialog::SetSkinFailureHandler([this] { ++failures; });
    }
    // The handler is static and holds this fixture's address, so it must be cleared before the
    // fixture is gone.
    ~BaseDialogTest() override { CBaseDialog::SetSkinFailureHandler(nullptr); }

    // A 600 x 300 background: white, with a black disc, so the window is the disc.
    void WriteSkin(const std::string& screen) {
        QImage background(600, 300, QImage::Format_RGB32);
        background.fill(Qt::white);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 600; ++x) {
                // The disc has radius 100 around (300, 150). The tests probe its centre and the
                // corner point (5, 5), where 295 * 295 + 145 * 145 = 108050 is far above 10000, so
                // that pixel stays white.
                if ((x - 300) * (x - 300) + (y - 150) * (y - 150) < 100 * 100)
                    background.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
        // BMP keeps each pixel exactly; a lossy format could turn white into nearly white and
        // change the shape.
        background.save(QString::fromStdString((folder / "bg.bmp").string()));
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // dialog reads it.
        std::ofstream(folder / "Dlg.ini") << "[SCREEN]\n" << screen;
    }

    test::TempFolder folder;
    int failures = 0;
};

TEST_F(BaseDialogTest, TakesTheBackgroundsSizeAndShape) {
    WriteSkin("Main=bg.bmp\n");
    CBaseDialog dialog(149, nullptr, folder / "Dlg.ini", folder.path());
    dialog.resize(200, 100);  // the template's size does not count
    dialog.show();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(dialog.size(), QSize(600, 300));
    // Without "Mask" the background's non-white pixels shape the window.
    EXPECT_TRUE(dialog.windowRegion().contains(QPoint(300, 150)));
    EXPECT_FALSE(dialog.windowRegion().contains(QPoint(5, 5)));
    EXPECT_EQ(dialog.mask(), dialog.windowRegion());
    dialog.reject();
    // Closing the dialog releases the decoded background.
    EXPECT_TRUE(dialog.backgroundPicture().isNull());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A dialog opened again reuses the pictures read before, unless the file changed on disk.
TEST_F(BaseDialogTest, ASkinChangedOnDiskIsReadAgain) {
    WriteSkin("Main=bg.bmp\n");
    auto shownRegion = [this] {
        CBaseDialog dialog(149, nullptr, folder / "Dlg.ini", folder.path());
        dialog.show();
        const QRegion region = dialog.windowRegion();
        dialog.OnCancel();
        return region;
    };
    const QRegion disc = shownRegion();
    EXPECT_EQ(shownRegion(), disc);
    QImage black(600, 300, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(QString::fromStdString((folder / "bg.bmp").string())));
    const QRegion whole = shownRegion();
    EXPECT_TRUE(whole.contains(QPoint(5, 5))) << "the new picture's shape";
    EXPECT_FALSE(disc.contains(QPoint(5, 5)));
}

TEST_F(BaseDialogTest, AHiddenStartTakesTheSizeAndTheFirstShowingTheShape) {
    WriteSkin("Main=bg.bmp\n");
    CBaseDialog dialog(102, nullptr, folder / "Dlg.ini", folder.path());
    dialog.OnInitHidden();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(dialog.size(), QSize(600, 300));
    EXPECT_TRUE(dialog.backgroundPicture().isNull()) << "nothing decoded while hidden";
    dialog.show();
    EXPECT_TRUE(dialog.windowRegion().contains(QPoint(300, 150)));
    EXPECT_FALSE(dialog.windowRegion().contains(QPoint(5, 5)));
    EXPECT_EQ(dialog.mask(), dialog.windowRegion());
    EXPECT_FALSE(dialog.backgroundPicture().isNull());
}

TEST_F(BaseDialogTest, MissingPicturesOrScreenEntryAreSkinFailures) {
    // In turn: no Main entry, a missing background, a missing mask beside a good background, and a
    // path that leads out of the skin folder.
    for (const char* screen :
         {"Mask=bg.bmp\n", "Main=absent.jpg\n", "Main=bg.bmp\nMask=absent.bmp\n", "Main=../bg.bmp\n"}) {
        WriteSkin(screen);
        CBaseDialog dialog(131, nullptr, folder / "Dlg.ini", folder.path());
        EXPECT_FALSE(dialog.SetupSkin()) << screen;
        EXPECT_FALSE(dialog.SetupSkinSize()) << screen;
        // Reset before each way of starting, so that the hidden start and the showing are each
        // seen to report exactly once.
        failures = 0;
        dialog.OnInitHidden();
        EXPECT_EQ(failures, 1) << screen;
        failures = 0;
        dialog.show();
        EXPECT_EQ(failures, 1) << screen;
    }
}

TEST_F(BaseDialogTest, AllWhiteShapeLeavesTheWindowWhole) {
    // Mask takes the place of the background as the source of the shape; the disc in bg.bmp would
    // have given a region that is not empty.
    WriteSkin("Main=bg.bmp\nMask=white.bmp\n");
    QImage white(600, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    white.save(QString::fromStdString((folder / "white.bmp").string()));
    CBaseDialog dialog(131, nullptr, folder / "Dlg.ini", folder.path());
    ASSERT_TRUE(dialog.SetupSkin());
    EXPECT_TRUE(dialog.windowRegion().isEmpty());
    EXPECT_TRUE(dialog.mask().isEmpty());  // no mask: the whole window stays visible
}

TEST_F(BaseDialogTest, DraggingTheBackgroundMovesTheWindowButNotAButton) {
    WriteSkin("Main=bg.bmp\nMask=bg.bmp\n");
    CBaseDialog dialog(102, nullptr, folder / "Dlg.ini", folder.path());
    CPngButton button(&dialog, 1);
    button.setGeometry(280, 140, 40, 20);
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    // The drag on the button covers the same 40 by 30 pixels as the one on the background below,
    // so only the place of the press makes the difference.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&button, QPoint(45, 35));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(45, 35));
    EXPECT_EQ(dialog.pos(), start);
    // (300, 200) lies 50 pixels below the disc's centre, inside the window's shape and clear of
    // the button.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(300, 200));
    // Built by hand so that it names the left button as held during the move. From (300, 200) to
    // (340, 230) is the offset of (40, 30) expected below.
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 230), dialog.mapToGlobal(QPointF(340, 230)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(340, 230));
    EXPECT_EQ(dialog.pos(), start + QPoint(40, 30));
}

}  // namespace
}  // namespace keyvane
