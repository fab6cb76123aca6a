// What the main window opens outside itself: the skin's web links, and help from its button and
// F1, with a message naming the page where nothing on the desktop can show it.
#include <QTest>

#include "main_window_shell_fixture.h"
#include "model/lang_text.h"
#include "model/skin_ini_file.h"
#include "model/skin_layout.h"
#include "model/text_format.h"
#include "platform/paths.h"
#include "ui/control_ids/main.h"

namespace keyvane::test {

using namespace main_ids;
namespace {

TEST_F(MainWindowShellTest, LinksAndHelpOpenWithTheDesktopsHandler) {
    const CIniFile layout(ProgramFolder() / kMainLayout);
    const std::pair<int, SkinLink> links[] = {
        {kHomeLink, SkinLink::Home}, {kCommunityLink, SkinLink::Community}, {kNewsLink, SkinLink::News}};
    for (const auto& [id, which] : links) {
        const QString address = QString::fromStdString(ReadSkinLink(layout, which));
        // The shipped skin names no web pages: those links are not shown.
        EXPECT_EQ(dlg->Control(id)->isVisibleTo(dlg.get()), !address.isEmpty()) << id;
        if (address.isEmpty()) continue;
        EXPECT_EQ(dlg->Control(id)->toolTip(), address) << id;
        opened.clear();
        click(id);
        ASSERT_EQ(opened.size(), 1u) << id;
        EXPECT_EQ(opened[0], QUrl(address)) << id;
    }
    opened.clear();
    click(kHelp);
    QTest::keyClick(dlg->Control(kProfile1), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2u) << "the Help button and F1";
    for (const QUrl& url : opened) {
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_TRUE(url.toLocalFile().endsWith("Help/index.html")) << url.toString().toStdString();
    }
    EXPECT_TRUE(boxes.empty()) << "an opened page needs no message";

    // Nothing on the desktop can show a page: the user is told where it is, in the language in force.
    SetExternalOpener([](const QUrl&) { return false; });
    for (int language : {0, 1}) {
        StoreLanguageId(LanguageIds[language]);
        boxes.clear();
        click(kHelp);
        const std::string page = (ProgramFolder() / "Help" / (language ? "index_0415.html" : "index.html")).string();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], FormatTextWithString(LangText("HELP_NOT_OPENED", language), page));
    }
}

}  // namespace
}  // namespace keyvane::test
