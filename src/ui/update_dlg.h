#pragma once
// The firmware update dialog (template 149, Skins/UpdateDlg.ini): the user picks the updater
// program (Open), may back the configuration up first (Backup), and Update sends the keyboard
// to its boot mode and starts the updater; Cancel update forgets the chosen program. The main
// window keeps one and opens it for command 32780.
#include <QString>
#include <functional>

#include "controls/base_dialog.h"
#include "controls/skin_image_set.h"
#include "model/update_messages.h"
#include "ui/control_ids/update.h"

class QComboBox;

namespace keyvane {

class ColorStatic;
class CPngButton;

class CKeyvane_DlgUpdate : public CBaseDialog {
public:
    explicit CKeyvane_DlgUpdate(QWidget* parent);

    // Shows the dialog modal to the whole program, in front; it does not wait for it to close.
    void Open();
    // The texts of language index (any index other than 0 counts as 1).
    void applyLanguage(int index);
    bool OnInitDialog() override;

    CPngButton* button(int id) const;

    // The four commands, as the buttons run them.
    void OnOpenUpdater();
    void OnStartUpdate();
    void OnCancelUpdate();
    void OnBackup();

    // Replaces the open-file dialog of Open: chooser gets the folder it would start in and
    // returns the chosen file (empty: cancelled). nullptr restores the dialog.
    using UpdaterChooser = std::function<QString(const QString& startFolder)>;
    static void SetUpdaterChooser(UpdaterChooser chooser);

private:
    void placeControls();
    void message(UpdateMessage which);

    SkinImageSet pictures_;
    ColorStatic* title_;
    ColorStatic* status_;
    QComboBox* combo_;
};

}  // namespace keyvane
