// The program on a native Wayland session (wayland_session.h): the window, its corners, its place.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/ini_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "wayland_session.h"

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

using wayland::kProgramDir;
using wayland::ReadFile;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where sway shows the window of that title, from its tree.
std::optional<Rect> WindowRect(const nlohmann::json& node, const std::string& title) {
    if (node.value("name", nlohmann::json()).is_string() && node["name"] == title && node.contains("rect")) {
        const auto& r = node["rect"];
        return Rect{r["x"], r["y"], r["width"], r["height"]};
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (!node.contains(children)) continue;
        for (const auto& child : node[children])
            if (auto found = WindowRect(child, title)) return found;
    }
    return std::nullopt;
}

using WaylandFlows = WaylandSession;

TEST_F(WaylandFlows, TheWindowShowsOnNativeWaylandWithItsCornersCutAndLeavesNoPlaceItCouldNotSet) {
    plugKeyboard();
    startKeyvane();
    ASSERT_TRUE(waitForLog("profile 0")) << log() << ReadFile(home() / "sway.log");
    ASSERT_TRUE(waitForLog("painted")) << log();
    const std::string caption = IniReadString(fs::path(kProgramDir) / "Lang0409.ini", "TEXT", "MAIN_CAPTION", "#");
    EXPECT_TRUE(WaitUntil([&] { return tree().find(caption) != std::string::npos; })) << tree();

    // The skin cuts the window's top-left corner away: the desktop shows there, as it does just
    // beside the window, and the window's own picture a little further in.
    const auto rect = WindowRect(nlohmann::json::parse(tree(), nullptr, false), caption);
    ASSERT_TRUE(rect) << tree();
    // Screenshots until the window's first picture has reached the screen.
    wayland::Screenshot shot = screenshot();
    const long desktop = shot.at(rect->x - 2, rect->y - 2);
    ASSERT_NE(desktop, -1) << "no screenshot, or the window touches the screen's corner";
    EXPECT_TRUE(WaitUntil([&] {
        shot = screenshot();
        return shot.at(rect->x + 10, rect->y + 10) != desktop;
    })) << "the window is not drawn";
    EXPECT_EQ(shot.at(rect->x + 1, rect->y + 1), desktop) << "the cut-away corner is drawn";

    // No notification area here: the window is how the program is reached.
    EXPECT_TRUE(waitForLog("no tray")) << log();
    EXPECT_EQ(start({kProgramDir + "/keyvane", "/Kill"})->wait(), 0);
    EXPECT_EQ(keyvane_->wait(), 0);
    ASSERT_TRUE(waitForLog("exit")) << log();
    // Qt's idea of the window's place on Wayland is not where it was: nothing was stored.
    const std::string settings = ReadFile(home() / "cfg" / "Pellmark" / "settings.ini");
    EXPECT_EQ(settings.find("Left="), std::string::npos) << settings;
}

}  // namespace
}  // namespace keyvane::test
