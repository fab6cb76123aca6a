/*
 * Builds the About dialog from the skin's layout and the texts of a language. The constructor
 * creates and registers the controls, then sizes the window, places the controls and sets their
 * texts, in that order, because placing and labelling look the buttons up by id. OnInitDialog
 * draws the pictures that placeControls prepared. A later change of language needs only
 * applyLanguage, which leaves the positions and the link alone.
 */
#include "ui/about_dlg.h"

#include <QFont>

#include "controls/color_static.h"
#include "controls/hyper_link.h"
#include "controls/png_button.h"
#include "controls/skin_placement.h"
#include "model/lang_text.h"
#include "model/skin_layout.h"
#include "model/text_format.h"
#include "platform/paths.h"
#include "platform/program_version.h"

namespace keyvane {

using namespace about_ids;

CAboutDlg::CAboutDlg(QWidget* parent, std::function<void()> onHelp)
    : CBaseDialog(100, parent, DataFolder() / kAboutLayout, (DataFolder() / kAboutLayout).parent_path()),
      title_(new ColorStatic(this, kTitle)),
      description_(new ColorStatic(this, kDescription)),
      copyright_(new ColorStatic(this, kCopyright)),
      link_(new CHyperLink(this, kLink)),
      onHelp_(std::move(onHelp)) {
    // Closing deletes the dialog, so a pointer kept to it must be dropped then.
    setAttribute(Qt::WA_DeleteOnClose);
    for (ColorStatic* text : {title_, description_, copyright_}) {
        text->SetTextColour(0xE4E4E4);
        text->setWordWrap(true);
        RegisterControl(text->controlId(), text);
    }
    QFont heading = title_->font();
    heading.setBold(true);
    heading.setPointSize(11);
    title_->setFont(heading);
    // The skin's panel shows through around the link text.
    link_->setAutoFillBackground(false);
    // Orange as the skin's accents, readable on its dark panel.
    link_->SetColours(0x0082FF, 0x60B0FF, 0xFFFFFF);
    RegisterControl(kLink, link_);
    // Registration has to come before the connects below, which find the buttons through
    // button(id).
    for (int id : {kOk, kHelp}) {
        auto* b = new CPngButton(this, id);
        b->SetDialogCaptionStyle();
        RegisterControl(id, b);
    }
    connect(button(kOk), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kHelp), &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (onHelp_) onHelp_();
    });
    // The dialog reads its texts when it opens; the size is the skin's from the start.
    OnInitHidden();
    placeControls();
    applyLanguage(CurrentLanguageIndex());
}

// Null when no push button of this kind is registered under id; the callers here use the result
// unchecked, so they pass only kOk and kHelp.
CPngButton* CAboutDlg::button(int id) const { return qobject_cast<CPngButton*>(Control(id)); }

bool CAboutDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    pictures_.Render();
    return true;
}

void CAboutDlg::placeControls() {
    // The layout is applied once; a second call returns here and moves nothing.
    if (placed_) return;
    placed_ = true;
    // The pictures are prepared for the dialog's size at this moment, so OnInitHidden has to run
    // first.
    pictures_.Prepare(DataFolder(), state_files::kAbout, size());
    PlaceControl(title_, layout(), "BUTTONINFO", "ABOUT_TITLE");
    PlaceControl(description_, layout(), "BUTTONINFO", "ABOUT_TEXT");
    PlaceControl(copyright_, layout(), "BUTTONINFO", "ABOUT_COPYRIGHT");
    PlaceControl(link_, layout(), "BUTTONINFO", "ABOUT_LINK");
    PlaceImageButton(button(kOk), layout(), "BUTTONINFO", "CONTROL_OK", pictures_);
    PlaceImageButton(button(kHelp), layout(), "BUTTONINFO", "CONTROL_HELP", pictures_);
    // The hyperlink shows the program's home address, the one the main window's link opens.
    const QString home = QString::fromStdString(ReadSkinLink(
        CIniFile(DataFolder() / kMainLayout), SkinLink::Home));
    // The address is both the target and the visible text; when it is empty, the link is hidden.
    link_->SetURL(home);
    link_->setText(home);
    link_->setVisible(!home.isEmpty());
}

void CAboutDlg::applyLanguage(int index) {
    auto text = [index](const char* key) { return QString::fromStdString(LangText(key, index)); };
    setWindowTitle(text("LANG_ABOUT_TITLE"));
    title_->setText(text("LANG_ABOUT_TITLE"));
    description_->setText(text("GUANYU_JIESHAO"));
    // The version above the copyright: the one --version prints and the package carries.
    copyright_->setText(
        QString::fromStdString(FormatTextWithString(LangText("ABOUT_VERSION", index), ProgramVersion())) + "\n" +
        text("GUANYU_BANQUAN"));
    button(kOk)->setText(text("LANG_ABOUT_OK"));
    button(kHelp)->setText(text("ABOUT_HELP"));
}

}  // namespace keyvane
