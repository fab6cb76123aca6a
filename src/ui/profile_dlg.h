#pragma once
// CKeyvane_DlgProfile, the profile manager (template 131, Skins/Profile.ini): a list with a row
// for each of the keyboard's on-board profiles and for each profile file the user added or
// loaded, one row checked for the active profile. Add writes a new default profile file, Load
// takes an existing one into the list, Delete takes a row out of it (no file is deleted), and
// Apply stores the rows, makes the checked row's profile the keyboard's active one and reads the
// keyboard's configuration back. Rows whose file is missing or not a profile file are shown in
// a warning colour.
#include <functional>
#include <vector>

#include "controls/base_dialog.h"
#include "controls/skin_image_set.h"
#include "model/profile_list.h"
#include "ui/control_ids/profile.h"

class QKeyEvent;

namespace keyvane {

class ColorStatic;
class CPngButton;
class CReportCtrl;

// Its controls' ids: ui/control_ids/profile.h.
class CKeyvane_DlgProfile : public CBaseDialog {
    Q_OBJECT
  public:
    enum : int { kColumnActive = 0, kColumnName = 1, kColumnFolder = 2 };

    explicit CKeyvane_DlgProfile(QWidget* parent);
    ~CKeyvane_DlgProfile() override;

    // Opens modally; the dialog's result.
    int Open();

    // Every showing: the rows rebuilt from the on-board profiles and the stored files, the
    // active profile's row checked, Apply disabled.
    bool OnInitDialog() override;
    // OK applies, Cancel forgets what changed since the last Apply; both close.
    void OnOK() override;
    void OnCancel() override;

    void OnAdd();
    void OnLoad();
    void OnDelete();
    void OnApply();
    // The keyboard switched to profile elsewhere (the profile menu or buttons) while the dialog
    // is open: its row is the checked one and Apply is disabled.
    void ShowActiveProfile(int profile);
    // The texts of language index.
    void applyLanguage(int index);

    bool isOpen() const { return open_; }
    CPngButton* button(int id) const;
    CReportCtrl* list() const { return list_; }
    const std::vector<ProfileRow>& rows() const { return rows_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;


  Q_SIGNALS:
    // F1.
    void helpRequested();
    // Apply found edits of the main window not yet applied, and the user wants them applied
    // before the keyboard is read back.
    void pendingEditsApplyRequested();
    // After Apply switched the profile and reloaded.
    void applied();
  private:
    void placeControls();
    void setApplyEnabled(bool on);
    void appendRow(ProfileRow row);
    void showRow(int index);
    void finish(bool accepted);

    SkinImageSet pictures_;
    CReportCtrl* list_;
    ColorStatic* title_;
    std::vector<ProfileRow> rows_;  // in step with the list's rows
    int lang_ = 0;                  // the language index of the texts shown
    bool open_ = false;
};

}  // namespace keyvane
