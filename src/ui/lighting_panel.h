#pragma once
// The main window's lighting panel: effect list, brightness and speed sliders, direction pair,
// the per-key tools of the user modes, the lamp that turns the key lighting editor on and off,
// and the report-rate buttons. Its controls live on the main dialog under their template ids,
// placed from the main skin file; every click goes to the lighting model, which writes it to the
// keyboard at once, and the panel then shows what the model holds.
#include <QObject>

#include "device/lighting_model.h"
#include "ui/lighting_pictures.h"

class QComboBox;

namespace keyvane {

class CBaseDialog;
class CBitmapSlider;
class CPngButton;
class SkinImageSet;

class LightingPanel : public QObject {
    Q_OBJECT
public:
    // Its controls' ids are those of the main window (ui/control_ids/main.h).
    // Creates every control of the panel on the dialog and registers it there. The report-rate
    // buttons take their pictures from the main window's state pictures.
    LightingPanel(CBaseDialog& dialog, const SkinImageSet& mainPictures);

    // CurrentProfile = profile, then the lighting is read from the keyboard and shown.
    void SetProfile(int profile);
    int CurrentProfile() const { return model_.CurrentProfile(); }
    // Reads the lighting of CurrentProfile from the keyboard and shows it.
    void Refresh();
    // Brings every control in line with the model.
    void ShowLighting();

    bool KeyLightEditorOn() const { return model_.state().keyLightEditor; }
    // As the lamp does when the editor is on; nothing when it is off.
    void SwitchKeyLightEditorOff();
    // A key button click while the editor is on: its light in the current user mode.
    void ToggleKeyLight(int controlId);
    // A key, D or Fn click on the window: false while the editor is off. While it is on the click
    // is the editor's: it toggles the key's light, or says that the effect has no light of a key's
    // own.
    bool TakeKeyClick(int controlId);
    // The default lighting written into CurrentProfile and shown; only while the editor is on.
    void RestoreDefaultLighting();
    // A slider's new position (the main window's MSG_SLIDER).
    void OnSlider(int controlId, int position);
    // The captions and effect names in the language of that index.
    void ApplyLanguage(int index);

    const LightingModel& model() const { return model_; }

private:
    void Build(const SkinImageSet& mainPictures);
    CPngButton* AddPicture(int id, std::string_view skinKey);
    void ClickEffect(int item);
    void ClickLamp();
    void FillEffectList();
    void PlaceDirection();
    void ShowPictures();
    void ShowSliders();
    void ShowGroups();
    // Key buttons lit or unlit from the current mask while the per-key effect is edited; their
    // normal look otherwise.
    void PaintKeyButtons();
    void SetVisible(std::initializer_list<int> ids, bool visible);
    CPngButton* Button(int id) const;
    // Tells the user what a write of the model came to.
    void Tell(int writeResult);

    CBaseDialog& dialog_;
    LightingModel model_;
    LightingPictures pictures_;
    QComboBox* effectList_ = nullptr;
    QComboBox* userModeList_ = nullptr;
    CBitmapSlider* brightness_ = nullptr;
    CBitmapSlider* speed_ = nullptr;
    int languageIndex_ = 0;
};

}  // namespace keyvane
