/*
 * Holds the lighting state of the current profile and the key light masks of each profile, and
 * sends changes to the keyboard. LoadLighting fills the effect list, masks and state in one
 * session. The setters then change the copy in memory first and write only the affected bytes, so
 * the copy keeps the new value even when the write fails. SetCurrentProfile moves only the index
 * that selects masks and addresses; state_ still describes the previous profile until LoadLighting
 * runs again.
 */
#include "device/lighting_model.h"

#include <algorithm>
#include <vector>

#include "device/command_set.h"
#include "device/lighting_link.h"
#include "device/upload.h"
#include "platform/keyboard_lock.h"
#include "model/key_button_map.h"
#include "model/key_light_editor.h"

namespace keyvane {

namespace {

// Pieces in which the masks of a profile are read and written back.
constexpr std::size_t kMaskReadPiece = 54;
constexpr std::size_t kMaskWritePiece = 45;

}  // namespace

// An index out of range is refused and the current profile stays, which keeps profile_ usable as
// an index into masks_ without further checks.
bool LightingModel::SetCurrentProfile(int profile) {
    if (profile < 0 || profile >= static_cast<int>(kProfileCount)) return false;
    profile_ = profile;
    return true;
}

bool LightingModel::KeyLit(int controlId) const {
    return MaskBit(currentMask(), LedIndexFromControl(controlId));
}

int LightingModel::BrightnessPosition() const { return std::min<int>(state_.brightness, kLevelMax); }

// The slider runs opposite to the stored value: a stored 0 shows at kLevelMax, and kLevelMax or
// anything above it shows at 0. SetSpeed applies the same reversal the other way.
int LightingModel::SpeedPosition() const { return kLevelMax - std::min<int>(state_.speed, kLevelMax); }

int LightingModel::LoadLighting(const std::function<void()>& whileClosing) {
    // Emptied before anything can fail, so a keyboard that does not answer leaves an empty effect
    // list and not that of an earlier load. The masks and state_ are kept in that case.
    effects_ = {};
    items_ = EffectItemMap();
    // The device information and the lighting in one turn on the keyboard.
    KeyboardLock lock;
    DeviceInfoBlock info{};
    if (!lock.held() || ReadDeviceInfo(info) != 1) return -1;
    effects_ = EffectListFromDeviceInfo(std::span(reinterpret_cast<const std::uint8_t*>(&info), sizeof info));
    items_ = EffectItemMap(effects_);

    // The mask pieces of the current profile (with the per-key effect only), then the three
    // lighting records, read in one session.
    std::array<std::uint8_t, kKeyLightMasksPerProfile> maskBytes{};
    // Each buffer is a full packet wide although a record is shorter, because the read fills as
    // many bytes as the buffer has; only the first kLightingRecordSize are decoded.
    std::array<std::array<std::uint8_t, kPacketDataSize>, kProfileCount> records{};
    std::vector<LightingRead> reads;
    if (HasPerKeyEffect())
        for (std::size_t at = 0; at < maskBytes.size(); at += kMaskReadPiece) {
            // Pieces start at 0, 54, 108 and so on, and the last one is cut to the bytes that
            // remain.
            const std::size_t n = std::min(kMaskReadPiece, maskBytes.size() - at);
            reads.push_back(KeyColourRead(std::span(maskBytes).subspan(at, n), static_cast<int>(n), static_cast<int>(at),
                                          profile_));
        }
    // The record of profile p is at index maskReads + p in reads, which the decoding below relies
    // on. maskReads is 0 without the per-key effect.
    const std::size_t maskReads = reads.size();
    for (std::size_t p = 0; p < kProfileCount; ++p)
        reads.push_back(ParameterRead(records[p], static_cast<int>(kLightingRecordSize),
                                      static_cast<int>(LightingRecordAddress(p))));
    bool complete = OpenSessionAndRead(reads) == 1;
    const auto read = [](const LightingRead& r) { return r.result == 1; };
    const auto masksEnd = reads.begin() + static_cast<std::ptrdiff_t>(maskReads);
    // Only a whole read replaces the masks: half of them new and half zero would be written
    // back by the next edit.
    if (maskReads > 0 && std::all_of(reads.begin(), masksEnd, read)) {
        KeyLightMaskSet& masks = masks_[static_cast<std::size_t>(profile_)];
        for (std::size_t mode = 0; mode < kUserModeCount; ++mode)
            std::copy_n(maskBytes.begin() + static_cast<std::ptrdiff_t>(mode * kKeyLightMaskSize), kKeyLightMaskSize,
                        masks[mode].begin());
    }
    // One failed read makes the load report -1, even a record of another profile. What did arrive
    // for the current profile is still taken over.
    complete = complete && std::all_of(reads.begin(), reads.end(), read);
    if (read(reads[maskReads + static_cast<std::size_t>(profile_)]))
        DecodeLightingRecord(std::span(records[static_cast<std::size_t>(profile_)]).first(kLightingRecordSize),
                             state_);
    state_.keyLightEditor = ReadKeyLightEditor();
    // CloseSession stands on the left of && so that it runs even when a read failed; the other way
    // round, the short circuit would leave the session open.
    complete = CloseSession(whileClosing) == 1 && complete;
    return complete ? 0 : -1;
}

// The write holds only a span over the parameter value, which is enough because WriteInSession
// finishes before this method returns.
int LightingModel::WriteRecordByte(LightingField field, std::uint8_t value) {
    const int address = static_cast<int>(LightingRecordAddress(static_cast<std::size_t>(profile_)) + field);
    const LightingWrite write = ParameterWrite(std::span(&value, 1), address);
    return WriteInSession(std::span(&write, 1));
}

int LightingModel::WriteMask(std::size_t mode) {
    const KeyLightMaskBytes& mask = masks()[mode];
    // The address is taken for profile 0 because KeyColourWrite adds the profile's stride itself;
    // passing profile_ here too would count it twice.
    const int offset = static_cast<int>(KeyLightMaskAddress(0, mode));
    const LightingWrite write = KeyColourWrite(mask, offset, profile_);
    return WriteInSession(std::span(&write, 1));
}

// An item without an effect changes nothing. A code that IsKnownEffect rejects is still remembered
// in state_, but is not written to the keyboard.
int LightingModel::SelectEffect(int item) {
    const int code = items_.EffectOfItem(item);
    if (code == 0) return 0;
    state_.effect = static_cast<std::uint8_t>(code);
    if (!IsKnownEffect(code)) return 0;
    return WriteRecordByte(kFieldEffect, state_.effect);
}

int LightingModel::SetBrightness(int position) {
    const auto value = static_cast<std::uint8_t>(std::clamp(position, 0, kLevelMax));
    // An unchanged position returns before a session is opened, so repeated slider events cost no
    // exchange with the keyboard.
    if (value == state_.brightness) return 0;
    state_.brightness = value;
    return WriteRecordByte(kFieldBrightness, value);
}

int LightingModel::SetSpeed(int position) {
    const auto value = static_cast<std::uint8_t>(kLevelMax - std::clamp(position, 0, kLevelMax));
    if (value == state_.speed) return 0;
    state_.speed = value;
    return WriteRecordByte(kFieldSpeed, value);
}

int LightingModel::SetDirection(int value) {
    // Any value other than kDirectionLeft counts as right, so the record never receives a third
    // value from here.
    state_.direction = value == kDirectionLeft ? kDirectionLeft : kDirectionRight;
    return WriteRecordByte(kFieldDirection, state_.direction);
}

// With the editor on, the choice goes to the keyboard; with it off, only the copy in memory
// changes and the result is 0. A mode out of range is ignored either way, which keeps userMode a
// valid mask index here.
int LightingModel::SelectUserMode(int mode) {
    if (state_.keyLightEditor) return WriteUserMode(mode);
    if (mode >= 0 && mode < static_cast<int>(kUserModeCount)) state_.userMode = static_cast<std::uint8_t>(mode);
    return 0;
}

int LightingModel::WriteUserMode(int mode) {
    if (mode < 0 || mode >= static_cast<int>(kUserModeCount)) return 0;
    state_.userMode = static_cast<std::uint8_t>(mode);
    return WriteRecordByte(kFieldUserMode, state_.userMode);
}

int LightingModel::SetPaintTool(int tool) {
    if (tool != kPaintToolPaint && tool != kPaintToolErase) return 0;
    state_.paintTool = static_cast<std::uint8_t>(tool);
    return WriteRecordByte(kFieldPaintTool, state_.paintTool);
}

int LightingModel::SetReportRate(int choice) {
    if (choice < 0 || choice > kReportRateMax) return 0;
    state_.reportRate = static_cast<std::uint8_t>(choice);
    return WriteRecordByte(kFieldReportRate, state_.reportRate);
}

// Depends on the paint tool and not on the light's present state: painting a lit key leaves it
// lit, and any other tool value clears it.
int LightingModel::ToggleKeyLight(int controlId) {
    if (!state_.keyLightEditor || !PerKeyEffectSelected()) return 0;
    KeyLightMaskBytes& mask = masks_[static_cast<std::size_t>(profile_)][state_.userMode];
    const int byte = SetMaskBit(mask, LedIndexFromControl(controlId), state_.paintTool == kPaintToolPaint);
    // A negative byte means the control has no bit in the mask, so there is nothing to write.
    // Otherwise it is the index of the changed byte, the only one sent.
    if (byte < 0) return 0;
    const int offset = static_cast<int>(KeyLightMaskAddress(0, state_.userMode, static_cast<std::size_t>(byte)));
    const LightingWrite write = KeyColourWrite(std::span(mask).subspan(static_cast<std::size_t>(byte), 1), offset, profile_);
    return WriteInSession(std::span(&write, 1));
}

int LightingModel::SetKeyLights(std::span<const int> leds, bool on) {
    if (!HasPerKeyEffect()) return 0;
    // Edited as a copy and stored only after every LED was accepted, so one bad index leaves the
    // mask as it was and sends nothing.
    KeyLightMaskBytes mask = currentMask();
    for (int led : leds)
        if (SetMaskBit(mask, led, on) < 0) return 0;
    masks_[static_cast<std::size_t>(profile_)][state_.userMode] = mask;
    return WriteMask(state_.userMode);
}

int LightingModel::LightAllKeys() {
    masks_[static_cast<std::size_t>(profile_)][state_.userMode].fill(0xFF);
    return WriteMask(state_.userMode);
}

int LightingModel::ClearAllKeys() {
    masks_[static_cast<std::size_t>(profile_)][state_.userMode].fill(0x00);
    return WriteMask(state_.userMode);
}

void LightingModel::ReadKeyLightEditorFlag() { state_.keyLightEditor = ReadKeyLightEditor(); }

int LightingModel::ToggleKeyLightEditor() {
    state_.keyLightEditor = !state_.keyLightEditor;
    return WriteKeyLightEditor(state_.keyLightEditor) ? 1 : 0;
}

// Works in up to three separate sessions: the effect, the masks, then the whole record. A failure
// in one does not stop the next, so as much as possible returns to the defaults.
int LightingModel::RestoreDefaultLighting() {
    int result = 1;
    // What the keyboard did not keep is what the user is told about.
    auto keep = [&result](int r) {
        // The first failure stays unless a later step gives ResultNotKept, which replaces it.
        // Results 1, 0, 1 end as 0, while 1, 0, ResultNotKept end as ResultNotKept.
        if ((result == 1 && r != 1) || r == ResultNotKept) result = r;
    };
    if (const int item = items_.ItemOfEffect(5); item >= 0) keep(SelectEffect(item));
    if (HasPerKeyEffect()) {
        state_.userMode = 0;
        KeyLightMaskSet& masks = masks_[static_cast<std::size_t>(profile_)];
        masks = DefaultKeyLightMasks();
        std::array<std::uint8_t, kKeyLightMasksPerProfile> bytes{};
        for (std::size_t mode = 0; mode < kUserModeCount; ++mode)
            std::copy(masks[mode].begin(), masks[mode].end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(mode * kKeyLightMaskSize));
        // The masks of all modes go out as consecutive pieces at offsets 0, 45, 90 and so on, in a
        // single session with a single read-back.
        std::vector<LightingWrite> pieces;
        for (std::size_t at = 0; at < bytes.size(); at += kMaskWritePiece)
            pieces.push_back(KeyColourWrite(std::span(bytes).subspan(at, std::min(kMaskWritePiece, bytes.size() - at)),
                                            static_cast<int>(at), profile_));
        keep(WriteInSession(pieces));
    }
    const DefaultLightingRecord& record = DefaultLightingRecordBytes();
    const int address = static_cast<int>(LightingRecordAddress(static_cast<std::size_t>(profile_)));
    const LightingWrite write = ParameterWrite(record, address);
    keep(WriteInSession(std::span(&write, 1)));
    // Decoding the same bytes that were sent brings state_ in line with the default record without
    // another read, whether or not the write succeeded.
    DecodeLightingRecord(record, state_);
    return result;
}

}  // namespace keyvane
