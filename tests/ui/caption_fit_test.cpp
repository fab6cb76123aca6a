// Every caption the screens put on a button fits that button, in every language.
#include <QFontMetrics>

#include "controls/png_button.h"
#include "main_window_fixture.h"
#include "ui/about_dlg.h"

namespace keyvane::test {
namespace {

// The buttons of window whose caption is drawn, with what does not fit.
std::vector<std::string> CutCaptions(QWidget* window) {
    std::vector<std::string> cut;
    for (CPngButton* b : window->findChildren<CPngButton*>()) {
        if (!b->captionOn() || b->text().isEmpty() || b->isHidden()) continue;
        const QFontMetrics metrics(b->CaptionFont());
        const QRect box = b->CaptionBox();
        // A caption drawn with word breaks may take several lines of the box.
        const QSize needed = (b->captionFormat() & DT_WORDBREAK)
                                 ? metrics.boundingRect(box, Qt::TextWordWrap, b->text()).size()
                                 : QSize(metrics.horizontalAdvance(b->text()), metrics.height());
        const int width = needed.width();
        if (width > box.width() || needed.height() > box.height()) {
            cut.push_back(std::to_string(b->controlId()) + " \"" + b->text().toStdString() + "\" needs " +
                          std::to_string(width) + "x" + std::to_string(needed.height()) + ", has " +
                          std::to_string(box.width()) + "x" + std::to_string(box.height()));
        }
    }
    return cut;
}

TEST_F(MainWindowTest, EveryButtonCaptionFitsInBothLanguages) {
    dlg->onCommand(CKeyvaneDlg::CMD_ABOUT);
    ASSERT_NE(dlg->aboutDialog(), nullptr);
    for (int index : {0, 1}) {
        dlg->handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, index);
        for (QWidget* window : {static_cast<QWidget*>(dlg.get()), static_cast<QWidget*>(dlg->aboutDialog())}) {
            const auto cut = CutCaptions(window);
            EXPECT_TRUE(cut.empty()) << "language " << index << ": " << ::testing::PrintToString(cut);
        }
    }
}

}  // namespace
}  // namespace keyvane::test
