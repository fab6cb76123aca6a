// The windows under a window manager that raises a window when it is clicked (openbox), as on
// most desktops: a dialog that blocks the main window stays above it; and under a compositing
// manager, which draws windows with their alpha.
#include <algorithm>

#include "desktop_session.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

using WindowManagerFlows = DesktopSession;

// Whether window a is above window b now.
bool Above(const std::vector<std::string>& order, const DesktopWindow& a, const DesktopWindow& b) {
    const auto ia = std::find(order.begin(), order.end(), a.id);
    const auto ib = std::find(order.begin(), order.end(), b.id);
    return ia != order.end() && ib != order.end() && ia > ib;
}

// A place of the main window that the dialog does not cover, inside the window's shape.
std::optional<std::pair<int, int>> Uncovered(const DesktopWindow& main, const DesktopWindow& dialog) {
    const std::pair<int, int> candidates[] = {{main.x + 40, main.y + main.height / 2},
                                              {main.x + main.width - 40, main.y + main.height / 2},
                                              {main.x + main.width / 2, main.y + 20},
                                              {main.x + main.width / 2, main.y + main.height - 20}};
    for (const auto& [x, y] : candidates) {
        const bool covered =
            x >= dialog.x && x < dialog.x + dialog.width && y >= dialog.y && y < dialog.y + dialog.height;
        if (!covered) return std::pair{x, y};
    }
    return std::nullopt;
}

TEST_F(WindowManagerFlows, TheKeyDialogStaysAboveTheMainWindowWhenTheMainWindowIsClicked) {
    startWindowManager();
    startWithKeyboard();
    const auto dialog = openKeyEditor(KeyButtonControlId(0x1E), 0x1E);
    ASSERT_TRUE(dialog) << log();
    const auto main = mainWindow();
    ASSERT_TRUE(main);
    auto above = [&] { return Above(stackingOrder(), *dialog, *main); };
    ASSERT_TRUE(WaitUntil(above)) << "the dialog opened below the main window";

    const auto spot = Uncovered(*main, *dialog);
    ASSERT_TRUE(spot) << "the dialog covers the whole main window";
    for (int click = 0; click < 3; ++click) {
        // The window manager has raised and focused what was clicked once it says what is active.
        ASSERT_TRUE(rootPropertyChanges("_NET_ACTIVE_WINDOW", [&] { clickAt(spot->first, spot->second); }));
        EXPECT_TRUE(WaitUntil(above)) << "click " << click << ": the main window came above the dialog";
    }
}

TEST_F(WindowManagerFlows, AMainWindowBroughtOverTheKeyDialogGivesWayToItWhenActivated) {
    // No window manager keeps the dialog above here: the program itself must.
    startWithKeyboard();
    const auto dialog = openKeyEditor(KeyButtonControlId(0x1E), 0x1E);
    ASSERT_TRUE(dialog) << log();
    const auto main = mainWindow();
    ASSERT_TRUE(main);
    xdotool({"windowraise", main->id});
    ASSERT_TRUE(WaitUntil([&] { return Above(stackingOrder(), *main, *dialog); }));
    xdotool({"windowfocus", "--sync", main->id});
    EXPECT_TRUE(WaitUntil([&] { return Above(stackingOrder(), *dialog, *main); }))
        << "the dialog stayed hidden behind the window it blocks";
}

TEST_F(WindowManagerFlows, UnderACompositorTheCornersTheSkinCutsAwayAreTransparent) {
    startCompositor();
    startWithKeyboard();
    const auto main = mainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(windowDepth(main->id), 32) << "the window has no alpha";
    const auto desktop = screenPixel(main->x - 2, main->y - 2);
    ASSERT_TRUE(desktop);
    ASSERT_TRUE(WaitUntil([&] { return screenPixel(main->x + 10, main->y + 10) != desktop; })) << "not drawn";
    EXPECT_EQ(screenPixel(main->x + 1, main->y + 1), desktop) << "the cut-away corner is drawn";
}

}  // namespace
}  // namespace keyvane::test
