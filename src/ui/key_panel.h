#pragma once
// The main window's key panel: the key buttons, G buttons, D buttons, Fn and the macro button,
// Switch (colour selection), Restore defaults and Apply with its busy indicator. A key click
// opens the key dialog for its slot, or marks its colour flag while colour selection is on.
#include <QObject>
#include <functional>
#include <memory>

#include "controls/skin_image_set.h"

namespace keyvane {

class BusyIndicator;
class CBaseDialog;
class CPngButton;
class KeyButtonView;
class Keyvane_DlgComposite;

class KeyPanel : public QObject {
    Q_OBJECT
public:
    // Wires the panel's controls on window (the buttons exist by now) and shows colour selection
    // off. busy is Apply's indicator, run by the window's timer.
    KeyPanel(CBaseDialog& window, const SkinImageSet& mainPictures, BusyIndicator& busy);
    ~KeyPanel() override;

    // Asked first of every key, D and Fn click; true when it took the click (the key lighting
    // editor). Set by the window.
    std::function<bool(int id)> takesKeyClick;

    // The working configuration changed: Apply becomes enabled.
    void ConfigurationChanged();
    // Enables or disables Apply; disabling also clears the unsaved-changes mark.
    void setApplyEnabled(bool enabled);
    // A key button, D button or the Fn button.
    void KeyButtonClicked(int id);
    // A key button, G button or the macro button: toggles its colour flag while colour
    // selection is on, otherwise opens the key editor for its slot.
    void OpenKeyEditor(int id);
    // Saves and uploads the pending changes, with the busy indicator (ApplyWorkingConfig,
    // device/apply_config.h), then tells what the upload came to once the locks are free.
    void ApplyNow();
    // Switch: colour selection on or off.
    void ToggleColourMode();
    // Restore defaults: after asking, the shown profile's keys unassigned and applied.
    void RestoreDefaults();
    // The profile in force is shown: colour selection off, every key's look from its block.
    void ShowProfile();
    // The Switch caption and the key tooltips in the language of that index.
    void ApplyLanguage(int index);

    // Wires a key dialog opened on the window: what it applies shows on the keys and waits for
    // Apply; its F1 asks for the help.
    void WatchKeyDialog(Keyvane_DlgComposite& dialog);

    KeyButtonView& keyButtons() const { return *keys_; }

Q_SIGNALS:
    // Restore defaults reset the keys; the lighting resets too before they are applied.
    void defaultsRestored();
    // F1 in the key dialog.
    void helpRequested();

private:
    CPngButton* button(int id) const;
    void updateSwitchCaption();

    CBaseDialog& window_;
    const SkinImageSet& main_;
    BusyIndicator& busy_;
    SkinImageSet colourPictures_;  // the key buttons' two pictures in colour selection
    std::unique_ptr<KeyButtonView> keys_;
};

}  // namespace keyvane
