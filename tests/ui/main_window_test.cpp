// The main window's frame: what it shows once the keyboard has been read.
#include "main_window_fixture.h"

#include "controls/png_button.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

TEST_F(MainWindowTest, ShowsTheKeyboardsActiveProfileAndNothingToApply) {
    auto* profile1 = qobject_cast<CPngButton*>(dlg->Control(kProfile1));
    ASSERT_NE(profile1, nullptr);
    EXPECT_TRUE(profile1->IsChecked()) << "the virtual keyboard starts in profile 1";
    EXPECT_FALSE(enabled(kApply)) << "Apply stays disabled after loading the keyboard";
}

}  // namespace
}  // namespace keyvane::test
