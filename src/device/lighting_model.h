#pragma once
// The lighting and report rate of the keyboard profile the main window shows (CurrentProfile):
// read from the keyboard as a whole, and changed one control at a time. Every change is written
// at once in a session of its own (OpenSession, the writes, CloseSession); nothing of it is kept
// in profile files. The lighting panel calls these and redraws from what they leave in the
// model; it never builds bytes itself.
//
// Write operations return 1 when every command succeeded, 0 when nothing needed writing (or no
// keyboard is attached), or the negative result of the first command that failed; ResultNotKept
// when the keyboard answered but reads back something else. They show nothing: the caller tells
// the user from the result (ShowLightingMessages, device/kept_messages.h). The model keeps a
// change even when its write failed, as the panel keeps showing it.
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "model/lighting_defaults.h"
#include "model/lighting_effects.h"
#include "model/lighting_record.h"

namespace keyvane {

class LightingModel {
public:
    int CurrentProfile() const { return profile_; }
    // 0..2; false (nothing changed) for any other index. Call LoadLighting after it.
    bool SetCurrentProfile(int profile);

    const LightingState& state() const { return state_; }
    const EffectList& effects() const { return effects_; }
    const EffectItemMap& items() const { return items_; }
    bool HasPerKeyEffect() const { return keyvane::HasPerKeyEffect(effects_); }
    // The item of the current effect in the effect list, or -1.
    int SelectedItem() const { return items_.ItemOfEffect(state_.effect); }
    bool PerKeyEffectSelected() const { return state_.effect == kPerKeyEffect && HasPerKeyEffect(); }
    // The ten masks of CurrentProfile, and the one of its user mode.
    const KeyLightMaskSet& masks() const { return masks_[static_cast<std::size_t>(profile_)]; }
    const KeyLightMaskBytes& currentMask() const { return masks()[state_.userMode]; }
    // Whether the button with that control id lights in the current mask: key buttons by their
    // LED index, Fn by 93, every other button (G and D buttons) by LED 0.
    bool KeyLit(int controlId) const;
    // Slider positions: the brightness slider stands at the brightness, the speed slider at
    // 4 - speed.
    int BrightnessPosition() const;
    int SpeedPosition() const;

    // Reads the effect list (device information), the masks of CurrentProfile (when the keyboard
    // has the per-key effect), the three lighting records and the editor flag. Returns 0; -1 when
    // the device information cannot be read (the effect list is left empty and nothing else
    // changes) or when a later read fails (what failed to read keeps its former value).
    // whileClosing runs once everything is read and decoded, during the pause before the
    // session closes; it does not run when the device information cannot be read.
    int LoadLighting(const std::function<void()>& whileClosing = {});

    // The effect of a drop-down item becomes the current one; a known effect (1-28, 254) is
    // written. An index outside the list changes nothing.
    int SelectEffect(int item);
    // Slider positions 0..4; writes only a value that differs from the current one.
    int SetBrightness(int position);
    int SetSpeed(int position);
    // kDirectionLeft (0xFF) or anything else for right (written as 0).
    int SetDirection(int value);
    // User mode 0..9; written only while the key lighting editor is on.
    int SelectUserMode(int mode);
    // The same, written whatever the editor's state.
    int WriteUserMode(int mode);
    // kPaintToolPaint or kPaintToolErase.
    int SetPaintTool(int tool);
    // Report-rate choice 0..3.
    int SetReportRate(int choice);
    // A key button click in the editor: with the per-key effect selected and the editor on, sets
    // (paint) or clears (erase) the button's bit in the current mask and writes its byte. A
    // button whose LED index has no bit changes nothing.
    int ToggleKeyLight(int controlId);
    // Sets or clears the bits of these LED indices in the current mask and writes the mask; 0
    // when an index has no bit (nothing changed) or the keyboard has no per-key effect.
    int SetKeyLights(std::span<const int> leds, bool on);
    // Every bit of the current mask on, or off, and the mask written.
    int LightAllKeys();
    int ClearAllKeys();
    // Reads the editor flag from wskb.ini alone (at start, before any keyboard is read).
    void ReadKeyLightEditorFlag();
    // Flips the editor flag and stores it in wskb.ini; 1, or 0 when the file cannot be written.
    int ToggleKeyLightEditor();
    // Effect 5 selected; the default masks (with the per-key effect) and the default record
    // written into CurrentProfile; the state becomes that of the default record. ResultNotKept
    // when any of its writes was not kept, else the result of the first that failed.
    int RestoreDefaultLighting();

private:
    int WriteRecordByte(LightingField field, std::uint8_t value);
    int WriteMask(std::size_t mode);

    int profile_ = 0;
    LightingState state_;
    EffectList effects_{};
    EffectItemMap items_;
    std::array<KeyLightMaskSet, kProfileCount> masks_{};
};

}  // namespace keyvane
