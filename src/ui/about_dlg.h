#pragma once
// The About dialog (template 100): what Keyvane is, who made it and its web address, in the
// language in force, on its own skin (Skins/About.ini). Modeless; the main window keeps at most
// one.
#include "controls/base_dialog.h"
#include "controls/skin_image_set.h"
#include "ui/control_ids/about.h"

namespace keyvane {

class CHyperLink;
class ColorStatic;
class CPngButton;

class CAboutDlg : public CBaseDialog {
public:
    // onHelp runs for the Help button.
    CAboutDlg(QWidget* parent, std::function<void()> onHelp);

    // The language message: the texts of language index (any index other than 0 counts as 1).
    void applyLanguage(int index);
    bool OnInitDialog() override;

    CPngButton* button(int id) const;
    CHyperLink* link() const { return link_; }

private:
    void placeControls();

    SkinImageSet pictures_;
    ColorStatic* title_;
    ColorStatic* description_;
    ColorStatic* copyright_;
    CHyperLink* link_;
    std::function<void()> onHelp_;
    bool placed_ = false;
};

}  // namespace keyvane
