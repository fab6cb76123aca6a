// The help pages in the build's program folder: one for each language, the pictures they show
// made by the build in that language, and every link leading somewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace keyvane::test {
namespace {

namespace fs = std::filesystem;

const fs::path kHelp = fs::path(KEYVANE_PROGRAM_DIR) / "Help";

struct Page {
    const char* file;
    const char* lang;      // the html element's lang
    const char* suffix;    // of the pictures in that language
};
constexpr Page kPages[] = {{"index.html", "en", "_0409.png"}, {"index_0415.html", "pl", "_0415.png"}};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values of an attribute (src, href, id) in a page, in order.
std::vector<std::string> Attributes(const std::string& html, const std::string& name) {
    std::vector<std::string> values;
    const std::regex attribute("\\s" + name + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[1].str());
    return values;
}

std::set<std::string> Ids(const fs::path& page) {
    const std::vector<std::string> ids = Attributes(ReadText(page), "id");
    return {ids.begin(), ids.end()};
}

// A PNG's width and height from its header; zero when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
    const std::string bytes = ReadText(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

TEST(HelpPages, EachLanguageHasAPageShowingItsOwnPictures) {
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.file);
        const std::string html = ReadText(kHelp / page.file);
        ASSERT_FALSE(html.empty());
        EXPECT_NE(html.find(std::string("<html lang=\"") + page.lang + "\">"), std::string::npos);
        std::set<std::string> shown;
        for (const std::string& src : Attributes(html, "src")) {
            EXPECT_TRUE(src.ends_with(page.suffix)) << src << ": a picture of another language";
            shown.insert(src);
        }
        // Every picture the build makes in this language is shown, and is a picture of a window,
        // not an empty grab.
        for (const char* picture : {"main", "composite", "macro", "profiles", "update", "about", "apps"}) {
            const std::string name = picture + std::string(page.suffix);
            EXPECT_TRUE(shown.count(name)) << name << " is not shown";
            const auto [width, height] = PngSize(kHelp / name);
            EXPECT_GE(width, 300u) << name;
            EXPECT_GE(height, 200u) << name;
            EXPECT_GT(fs::file_size(kHelp / name), 8000u) << name << ": too small to show a window";
        }
    }
}

TEST(HelpPages, EveryLinkLeadsSomewhere) {
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.file);
        const std::string html = ReadText(kHelp / page.file);
        std::vector<std::string> targets = Attributes(html, "href");
        for (const std::string& src : Attributes(html, "src")) targets.push_back(src);
        ASSERT_FALSE(targets.empty());
        for (const std::string& target : targets) {
            ASSERT_EQ(target.find("://"), std::string::npos) << target << ": the help works offline";
            const size_t hash = target.find('#');
            const std::string file = target.substr(0, hash);
            const fs::path linked = kHelp / (file.empty() ? page.file : file);
            EXPECT_TRUE(fs::is_regular_file(linked)) << target;
            if (hash != std::string::npos) {
                EXPECT_TRUE(Ids(linked).count(target.substr(hash + 1))) << target;
            }
        }
    }
}

TEST(HelpPages, BothLanguagesHaveTheSameSections) {
    EXPECT_EQ(Ids(kHelp / kPages[0].file), Ids(kHelp / kPages[1].file));
}

}  // namespace
}  // namespace keyvane::test
