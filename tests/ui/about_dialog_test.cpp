// The About dialog: a skinned dialog of its own, opened at most once, in the language in force.
#include "app/external_open.h"
#include "controls/hyper_link.h"
#include "controls/png_button.h"
#include "main_window_fixture.h"
#include "model/lang_text.h"
#include "model/skin_layout.h"
#include "platform/paths.h"
#include "platform/program_version.h"
#include "ui/about_dlg.h"

namespace keyvane::test {
namespace {

// A label is tried first, then a button. Another kind of widget, or a null pointer, gives an empty
// string, so a comparison with a real text fails instead of crashing.
std::string TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    return {};
}

TEST_F(MainWindowTest, AboutIsOneSkinnedDialogInTheLanguageInForce) {
    // 1045 is the Windows language id of Polish, 0x0415 in hex. It is stored before the command
    // opens the dialog, and it accounts for both the texts at index 1 and the help page
    // index_0415.html.
    StoreLanguageId(1045);
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    CAboutDlg* about = dlg->aboutDialog();
    ASSERT_NE(about, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal()) << "the main window stays usable";
    EXPECT_FALSE(about->backgroundPicture().isNull()) << "drawn from its skin";
    EXPECT_EQ(about->size(), about->backgroundPicture().size());

    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    EXPECT_EQ(dlg->aboutDialog(), about) << "a second About shows the same dialog";
    // The same pointer alone would not rule out a second dialog left beside the first, so the
    // children are counted too.
    EXPECT_EQ(dlg->findChildren<CAboutDlg*>().size(), 1);

    const std::pair<int, const char*> texts[] = {
        {about_ids::kDescription, "GUANYU_JIESHAO"}, {about_ids::kOk, "LANG_ABOUT_OK"}, {about_ids::kHelp, "ABOUT_HELP"}};
    for (const auto& [id, key] : texts) {
        ASSERT_NE(about->Control(id), nullptr) << id;
        EXPECT_TRUE(about->Control(id)->isVisible()) << id;
        EXPECT_EQ(TextOf(about->Control(id)), LangText(key, 1)) << key;
    }
    EXPECT_EQ(about->windowTitle().toStdString(), LangText("LANG_ABOUT_TITLE", 1));
    EXPECT_EQ(TextOf(about->Control(about_ids::kCopyright)),
              "Wersja " + std::string(ProgramVersion()) + "\n" + LangText("GUANYU_BANQUAN", 1))
        << "the version the programs print, above the copyright";
    // The shipped skin names no home page: About shows no address that leads nowhere.
    const std::string homePage = ReadSkinLink(CIniFile(ProgramFolder() / kMainLayout), SkinLink::Home);
    // The expected address is read from the layout itself, so the test also holds for a skin that
    // names a page; the link must then be visible.
    EXPECT_EQ(about->link()->url().toStdString(), homePage);
    EXPECT_EQ(about->link()->isVisible(), !homePage.empty());

    // The language message reaches the open dialog.
    dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, 0);
    EXPECT_EQ(TextOf(about->Control(about_ids::kDescription)), LangText("GUANYU_JIESHAO", 0));
    EXPECT_EQ(about->windowTitle().toStdString(), LangText("LANG_ABOUT_TITLE", 0));

    std::vector<QUrl> opened;
    // The opener holds the local vector by reference, so it is taken off right after the click,
    // before an assertion can leave the test early.
    SetExternalOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QTest::mouseClick(about->button(about_ids::kHelp), Qt::LeftButton);
    SetExternalOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    // The language message moved the shown texts to index 0, yet the page still follows the id
    // stored at the start.
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("index_0415.html")) << "the page of the stored language";

    QTest::mouseClick(about->button(about_ids::kOk), Qt::LeftButton);
    QApplication::processEvents();
    // OK may delete the dialog or just hide it; both count as closed. The old pointer may dangle
    // by now, so the dialog is fetched afresh from here on.
    EXPECT_TRUE(dlg->aboutDialog() == nullptr || !dlg->aboutDialog()->isVisible());
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    ASSERT_NE(dlg->aboutDialog(), nullptr);
    EXPECT_TRUE(dlg->aboutDialog()->isVisible()) << "About opens again after OK";
}

}  // namespace
}  // namespace keyvane::test
