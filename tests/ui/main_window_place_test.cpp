// Where the main window shows: where the user left it, after a restart too, and always whole on
// a screen that is there.
#include <QScreen>

#include "app/window_place.h"
#include "main_window_shell_fixture.h"

namespace keyvane::test {
namespace {

TEST_F(MainWindowShellTest, TheWindowComesBackWhereTheUserLeftIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint left = screen.topLeft() + QPoint(40, 30);
    dlg->move(left);
    dlg->hideWindow();
    EXPECT_EQ(StoredWindowPosition(), left);
    dlg->move(screen.topLeft() + QPoint(5, 5));  // while hidden: not where the user left it
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    EXPECT_EQ(dlg->pos(), left);

    // After a restart, from the settings.
    dlg->hideWindow();
    CKeyvaneDlg again;
    again.OnInitHidden();
    again.show();
    EXPECT_EQ(again.pos(), left);
    again.hide();

    // A place off every screen (a screen that is gone) is pulled back onto one.
    ASSERT_TRUE(StoreWindowPosition(QPoint(-5000, -4000)));
    dlg->onCommand(CKeyvaneDlg::CMD_OPEN);
    EXPECT_TRUE(screen.contains(dlg->pos())) << dlg->pos().x() << "," << dlg->pos().y();
}

TEST(KeepOnScreenTest, KeepsTheWholeWindowOnTheScreenItLandsOn) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect window;
        QPoint expected;
    } cases[] = {
        {QRect(100, 100, 800, 600), QPoint(100, 100)},     // on the first screen
        {QRect(2000, 50, 800, 600), QPoint(2000, 50)},     // on the second
        {QRect(1880, 10, 800, 600), QPoint(1920, 10)},     // across both: onto the one it is most on
        {QRect(1500, 700, 800, 600), QPoint(1120, 480)},   // saved on a larger screen: whole on this one
        {QRect(-700, 100, 800, 600), QPoint(0, 100)},      // grip left of every screen
        {QRect(3180, 900, 800, 600), QPoint(2400, 424)},   // grip off the second's edge: into it
        {QRect(-9000, -9000, 800, 600), QPoint(0, 0)},     // far away: the first screen
        {QRect(100, 1070, 800, 600), QPoint(100, 480)},    // grip below the first: pulled up
        {QRect(300, 200, 2400, 600), QPoint(300, 200)},    // wider than any screen: its grip on one
        {QRect(1900, 200, 2400, 600), QPoint(1920, 200)},  // ... on the one it is most on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeepOnScreen(c.window, screens), c.expected)
            << c.window.x() << "," << c.window.y() << " " << c.window.width() << "x" << c.window.height();
    }
}

}  // namespace
}  // namespace keyvane::test
