// The help page of the language in force, when the Help folder has one.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/help_page.h"
#include "support/temp_folder.h"

namespace keyvane {
namespace {

TEST(HelpPageTest, TakesTheLanguagesPageWhenThereIsOne) {
    test::TempFolder program;
    std::filesystem::create_directories(program / "Help");
    std::ofstream(program / "Help" / "index.html") << "en";
    std::ofstream(program / "Help" / "index_0415.html") << "pl";
    std::filesystem::create_directories(program / "Help" / "index_0407.html");  // a folder, not a page
    const std::pair<uint32_t, const char*> cases[] = {
        {1045, "index_0415.html"}, {1033, "index.html"}, {1031, "index.html"}};
    for (const auto& [id, page] : cases) EXPECT_EQ(HelpPagePath(program.path(), id), program / "Help" / page) << id;
}

}  // namespace
}  // namespace keyvane
