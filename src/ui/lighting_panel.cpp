/*
 * Creates the lighting controls on the main dialog and keeps them in step with a lighting model. A
 * click calls a setter of model_, Tell reports its result, and the parts of the view that can have
 * changed are redrawn from the model's state. Controls are registered with the dialog as they are
 * made, because the later steps find most of them again by id. Slider moves and key clicks are not
 * connected here: they come in through OnSlider and TakeKeyClick, which says whether the click was
 * used up.
 */
#include "ui/lighting_panel.h"

#include <QComboBox>

#include "controls/base_dialog.h"
#include "controls/bitmap_slider.h"
#include "controls/color_static.h"
#include "controls/png_button.h"
#include "controls/skin_image_set.h"
#include "controls/skin_placement.h"
#include "device/kept_messages.h"
#include "model/key_button_map.h"
#include "model/lang_text.h"
#include "ui/control_ids/main.h"
#include "ui/message_box.h"

namespace keyvane {

using namespace main_ids;

namespace {

constexpr const char* kSection = "BUTTONINFO";
constexpr ColorRef kCaptionColour = 0xE4E4E4;
constexpr ColorRef kLitColour = 0x00FF00;  // red 0, green 255, blue 0

// Captions: control, skin key, key of the "LIGHT" language section.
struct Caption {
    int id;
    const char* skinKey;
    const char* textKey;
};
// Build makes one label per row and ApplyLanguage gives it its text, so a new caption needs a row
// here, plus an entry in ShowGroups if it should come and go with the effect. The skin key of the
// direction caption is only its first place: PlaceDirection moves it to suit the effect.
constexpr Caption kCaptions[] = {
    {kLampCaption, "CONTROL_DengStatic", "Deng"},
    {kBrightnessCaption, "CONTROL_LightStatic", "Light"},
    {kSpeedCaption, "CONTROL_SpeedStatic", "Speed"},
    {kDirectionCaption, "CONTROL_BLFXStatic", "FX"},
    {kUserModeCaption, "CONTROL_USERysStatic", "DC"},
    {kToolCaption, "CONTROL_USERgjStatic", "Tool"},
    {kAllKeysCaption, "CONTROL_USERjsStatic", "LEDOFF"},
    {kReportCaption, "CONTROL_UsbStatic", "Usb"},
};

QString Light(const char* key, int index) { return QString::fromStdString(LangLight(key, index)); }

// Every button the per-key effect paints, with the control ids of the key, G and Fn buttons.
template <class F>
void ForEachLightButton(F f) {
    for (const KeyButton& key : KeyButtonMap) f(key.controlId);
    for (int id : GButtonControlIds) f(id);
    f(FnButtonControlId);
}

}  // namespace

// languageIndex_ has to be set before Build runs, since Build names the captions and the effect
// list with it.
LightingPanel::LightingPanel(CBaseDialog& dialog, const SkinImageSet& mainPictures)
    : dialog_(dialog), pictures_(dialog.layoutFolder()), languageIndex_(CurrentLanguageIndex()) {
    Build(mainPictures);
}

// The write is over and the keyboard lock free: what the keyboard did not keep is told now.
void LightingPanel::Tell(int writeResult) { ShowTopmostMessages(LightingMessageKeys(writeResult)); }

// The cast gives nullptr for a control of another class too, such as a label or slider, so a wrong
// id looks the same as an absent one.
CPngButton* LightingPanel::Button(int id) const { return qobject_cast<CPngButton*>(dialog_.Control(id)); }

// The dialog becomes the button's Qt parent and so deletes it. No picture is set here:
// ShowPictures does that once the button is registered.
CPngButton* LightingPanel::AddPicture(int id, std::string_view skinKey) {
    auto* b = new CPngButton(&dialog_, id);
    PlaceControl(b, dialog_.layout(), kSection, skinKey);
    dialog_.RegisterControl(id, b);
    return b;
}

void LightingPanel::Build(const SkinImageSet& mainPictures) {
    const CIniFile& layout = dialog_.layout();
    for (const Caption& c : kCaptions) {
        auto* label = new ColorStatic(&dialog_, c.id);
        label->SetTextColour(kCaptionColour);
        PlaceControl(label, layout, kSection, c.skinKey);
        dialog_.RegisterControl(c.id, label);
    }

    effectList_ = new QComboBox(&dialog_);
    PlaceControl(effectList_, layout, kSection, "CONTROL_XGcombox");
    dialog_.RegisterControl(kEffectList, effectList_);
    // activated fires only when the user picks an item, so the setCurrentIndex calls that refresh
    // the view do not write the lighting back through ClickEffect. The user mode list relies on
    // the same rule.
    connect(effectList_, &QComboBox::activated, this, [this](int item) { ClickEffect(item); });

    // An item's index is the user mode itself: it goes unchanged to SelectUserMode and comes back
    // from state().userMode, so the items must keep their order.
    userModeList_ = new QComboBox(&dialog_);
    // Named from the language file by ApplyLanguage.
    for (size_t k = 0; k < kUserModeCount; ++k) userModeList_->addItem(QString());
    PlaceControl(userModeList_, layout, kSection, "CONTROL_umCombo");
    dialog_.RegisterControl(kUserModeList, userModeList_);
    connect(userModeList_, &QComboBox::activated, this, [this](int k) {
        Tell(model_.SelectUserMode(k));
        PaintKeyButtons();
    });

    brightness_ = new CBitmapSlider(&dialog_, kBrightnessSlider);
    speed_ = new CBitmapSlider(&dialog_, kSpeedSlider);
    // Both sliders run from 0 to kLevelMax, the same maximum ShowSliders passes when it picks the
    // channel picture; the two must stay equal for thumb and picture to agree.
    for (auto [slider, key] : {std::pair{brightness_, "CONTROL_LightSlider"}, std::pair{speed_, "CONTROL_SpeedSlider"}}) {
        PlaceControl(slider, layout, kSection, key);
        slider->SetRange(0, kLevelMax);
        slider->SetPageSize(1);
        dialog_.RegisterControl(slider->controlId(), slider);
    }

    connect(AddPicture(kLamp, "CONTROL_DengStaPic"), &QAbstractButton::clicked, this, [this] { ClickLamp(); });
    connect(AddPicture(kLeftDirection, "CONTROL_BLFXLStaPic"), &QAbstractButton::clicked, this, [this] {
        Tell(model_.SetDirection(keyvane::kDirectionLeft));
        ShowPictures();
    });
    connect(AddPicture(kRightDirection, "CONTROL_BLFXRStaPic"), &QAbstractButton::clicked, this, [this] {
        Tell(model_.SetDirection(keyvane::kDirectionRight));
        ShowPictures();
    });
    // The lambda copies tool, so each button keeps its own value after the loop has moved on.
    for (auto [id, key, tool] : {std::tuple{kPaint, "CONTROL_USERgjStaPic1", kPaintToolPaint},
                                 std::tuple{kErase, "CONTROL_USERgjStaPic2", kPaintToolErase}}) {
        connect(AddPicture(id, key), &QAbstractButton::clicked, this, [this, tool] {
            Tell(model_.SetPaintTool(tool));
            ShowPictures();
        });
    }
    // Lighting or clearing all keys changes no picture on the panel, so only the frames of the key
    // buttons are painted again.
    connect(AddPicture(kLightAll, "CONTROL_USERysButton"), &QAbstractButton::clicked, this, [this] {
        Tell(model_.LightAllKeys());
        PaintKeyButtons();
    });
    connect(AddPicture(kClearAll, "CONTROL_USERjsButton"), &QAbstractButton::clicked, this, [this] {
        Tell(model_.ClearAllKeys());
        PaintKeyButtons();
    });

    const QPixmap* pressed = mainPictures.slot(kSlotPressed);
    // k ties together the control id, the skin key and the rate given to the model: k = 1 is
    // control 1168, skin key FUNC_REPORT2 and SetReportRate(1).
    for (int k = 0; k < 4; ++k) {
        auto* b = new CPngButton(&dialog_, kReportRates[k]);
        // A chosen rate shows the pressed picture.
        PlaceImageButton(b, layout, kSection, "FUNC_REPORT" + std::to_string(k + 1), mainPictures.slot(kSlotNormal),
                         mainPictures.slot(kSlotHover), pressed, mainPictures.slot(kSlotDisabled), pressed);
        dialog_.RegisterControl(kReportRates[k], b);
        connect(b, &QAbstractButton::clicked, this, [this, k] {
            Tell(model_.SetReportRate(k));
            ShowPictures();
        });
    }
    // The order matters. The effect list is still empty here, so ApplyLanguage names only the
    // captions, tooltips and user modes, and ShowLighting fills in the effects. The editor flag
    // must be read before ShowLighting, which decides from it which groups are visible.
    ApplyLanguage(languageIndex_);
    model_.ReadKeyLightEditorFlag();
    ShowLighting();
}

// Items are renamed in place, which keeps the selection of both lists. The index is stored because
// FillEffectList builds the effect names again later, without being given a language.
void LightingPanel::ApplyLanguage(int index) {
    languageIndex_ = index;
    for (const Caption& c : kCaptions)
        if (auto* label = qobject_cast<ColorStatic*>(dialog_.Control(c.id))) label->setText(Light(c.textKey, index));
    // An item's position is not its effect number: EffectOfItem translates it, and that number is
    // the key of the name in the language file.
    for (int item = 0; item < effectList_->count(); ++item)
        effectList_->setItemText(item, QString::fromStdString(
                                           LangMode(std::to_string(model_.items().EffectOfItem(item)), index)));
    // The per-key tools say what a click does.
    static constexpr std::pair<int, const char*> tips[] = {
        {kPaint, "LIGHT_TIP_PAINT"}, {kErase, "LIGHT_TIP_ERASE"}, {kLightAll, "LIGHT_TIP_ALL_ON"}, {kClearAll, "LIGHT_TIP_ALL_OFF"}};
    for (const auto& [id, key] : tips)
        if (CPngButton* b = Button(id)) b->SetToolTipText(QString::fromStdString(LangText(key, index)));
    // The text keys count from 1 and the items from 0, so item 0 takes USER_MODE1.
    for (int k = 0; k < userModeList_->count(); ++k)
        userModeList_->setItemText(k, QString::fromStdString(LangText("USER_MODE" + std::to_string(k + 1), index)));
}

// The model has to know the profile before Refresh loads, or the lighting of the previous one
// would be shown.
void LightingPanel::SetProfile(int profile) {
    model_.SetCurrentProfile(profile);
    Refresh();
}

void LightingPanel::Refresh() {
    // What was read is shown while the keyboard's session waits to be closed.
    bool shown = false;
    // The callback refers to the local variable shown, so LoadLighting must run it before
    // returning and must not keep it.
    model_.LoadLighting([this, &shown] {
        ShowLighting();
        shown = true;
    });
    // When the load ended without running the callback, the view is still drawn once, from
    // whatever state the model holds.
    if (!shown) ShowLighting();
}

// Redraws everything from the model, for when any setting may have changed: at start, after a load
// and after a reset. Click handlers call only the steps their change affects.
void LightingPanel::ShowLighting() {
    FillEffectList();
    userModeList_->setCurrentIndex(model_.state().userMode);
    ShowSliders();
    PlaceDirection();
    ShowPictures();
    ShowGroups();
    PaintKeyButtons();
}

// clear also drops the selection, so the current item is set last, once the list is full again.
// SelectedItem gives a list position, not an effect number.
void LightingPanel::FillEffectList() {
    const EffectItemMap& items = model_.items();
    effectList_->clear();
    for (int item = 0; item < items.size(); ++item)
        effectList_->addItem(
            QString::fromStdString(LangMode(std::to_string(items.EffectOfItem(item)), languageIndex_)));
    effectList_->setCurrentIndex(model_.SelectedItem());
}

// The thumbs are placed from the model's values rather than from where a drag left them, so the
// slider and its channel picture show one and the same position.
void LightingPanel::ShowSliders() {
    const int b = model_.BrightnessPosition(), s = model_.SpeedPosition();
    brightness_->SetPosition(b);
    brightness_->SetPictureBitmap(*pictures_.Channel(b, kLevelMax));
    speed_->SetPosition(s);
    speed_->SetPictureBitmap(*pictures_.Channel(s, kLevelMax));
}

// The skin keys depend on the effect, so this must run again whenever the effect changes; choosing
// a direction does not need it.
void LightingPanel::PlaceDirection() {
    const DirectionLook look = DirectionLookOf(model_.state().effect);
    PlaceControl(dialog_.Control(kDirectionCaption), dialog_.layout(), kSection, look.captionKey);
    PlaceControl(dialog_.Control(kLeftDirection), dialog_.layout(), kSection, look.leftKey);
    PlaceControl(dialog_.Control(kRightDirection), dialog_.layout(), kSection, look.rightKey);
}

void LightingPanel::ShowPictures() {
    const LightingState& s = model_.state();
    const DirectionLook look = DirectionLookOf(s.effect);
    // Any direction other than left counts as right, so one arrow of the pair is shown down and
    // the other up.
    const bool left = s.direction == keyvane::kDirectionLeft;
    ShowTwoStatePicture(Button(kLeftDirection), pictures_.Get(look.leftUp), pictures_.Get(look.leftDown), left);
    ShowTwoStatePicture(Button(kRightDirection), pictures_.Get(look.rightUp), pictures_.Get(look.rightDown), !left);
    ShowTwoStatePicture(Button(kLamp), pictures_.Get("dengup.bmp"), pictures_.Get("dengdown.bmp"), s.keyLightEditor);
    ShowTwoStatePicture(Button(kPaint), pictures_.Get("user1up.bmp"), pictures_.Get("user1down.bmp"),
                        s.paintTool == kPaintToolPaint);
    ShowTwoStatePicture(Button(kErase), pictures_.Get("user2up.bmp"), pictures_.Get("user2down.bmp"),
                        s.paintTool == kPaintToolErase);
    // Light all and Clear all are actions, not states, so they are given false and are not shown
    // as chosen after a click.
    ShowTwoStatePicture(Button(kLightAll), pictures_.Get("sjsup.bmp"), pictures_.Get("sjsdown.bmp"), false);
    ShowTwoStatePicture(Button(kClearAll), pictures_.Get("jsup.bmp"), pictures_.Get("jsdown.bmp"), false);
    // A report rate outside 0 to 3 matches no button and leaves all four unchecked.
    for (int k = 0; k < 4; ++k)
        if (CPngButton* b = Button(kReportRates[k])) b->SetChecked(k == s.reportRate);
}

void LightingPanel::SetVisible(std::initializer_list<int> ids, bool visible) {
    for (int id : ids)
        if (QWidget* w = dialog_.Control(id)) w->setVisible(visible);
}

// The lamp, its caption and the report rates belong to no group, so their visibility is left
// alone. The lamp has to remain, as it is the control that turns the editor on again.
void LightingPanel::ShowGroups() {
    const bool on = model_.state().keyLightEditor;
    const LightingGroups g = on ? GroupsOfEffect(model_.state().effect) : LightingGroups{};
    SetVisible({kEffectList}, g.effectList);
    SetVisible({kBrightnessCaption, kBrightnessSlider}, g.brightness);
    SetVisible({kSpeedCaption, kSpeedSlider}, g.speed);
    SetVisible({kDirectionCaption, kLeftDirection, kRightDirection}, g.direction);
    SetVisible({kUserModeCaption, kUserModeList, kToolCaption, kPaint, kErase, kAllKeysCaption, kLightAll, kClearAll},
               g.perKeyTools);
}

// Frames are set on and off in the same pass, so leaving the editor or the per-key effect removes
// them even where KeyLit still says true. Call it after any change to the editor flag, the effect
// or the lit keys.
void LightingPanel::PaintKeyButtons() {
    const bool painted = model_.state().keyLightEditor && model_.PerKeyEffectSelected();
    ForEachLightButton([&](int id) {
        if (CPngButton* b = Button(id)) b->SetFrame(kLitColour, 100, painted && model_.KeyLit(id));
    });
}

// The model is changed first because the four steps after it read the new effect from there.
void LightingPanel::ClickEffect(int item) {
    Tell(model_.SelectEffect(item));
    PlaceDirection();
    ShowPictures();
    ShowGroups();
    PaintKeyButtons();
}

// The effect stays the same, so the direction controls need no new place.
void LightingPanel::ClickLamp() {
    model_.ToggleKeyLightEditor();
    ShowPictures();
    ShowGroups();
    PaintKeyButtons();
}

void LightingPanel::SwitchKeyLightEditorOff() {
    // ClickLamp toggles, so without this test a call with the editor already off would turn it on.
    if (KeyLightEditorOn()) ClickLamp();
}

// True means the click is used up, even if it only brought the message: KeyPanel then opens no key
// dialog. False, with the editor off, lets the key do its normal job.
bool LightingPanel::TakeKeyClick(int controlId) {
    if (!KeyLightEditorOn()) return false;
    // Other effects have no light of a key's own: the click says what to do instead of nothing.
    if (!model_.PerKeyEffectSelected()) {
        ShowMessageBox(LangText("LIGHT_KEYS_NEED_PER_KEY", CurrentLanguageIndex()));
        return true;
    }
    ToggleKeyLight(controlId);
    return true;
}

// Does not check the editor flag or the effect itself; TakeKeyClick has done both before calling
// it.
void LightingPanel::ToggleKeyLight(int controlId) {
    Tell(model_.ToggleKeyLight(controlId));
    PaintKeyButtons();
}

void LightingPanel::RestoreDefaultLighting() {
    // With the editor off, the lighting is left as it is, although the keys themselves are being
    // reset.
    if (!KeyLightEditorOn()) return;
    Tell(model_.RestoreDefaultLighting());
    ShowLighting();
}

// Both sliders report here and are told apart by id; any other id returns before the redraw.
void LightingPanel::OnSlider(int controlId, int position) {
    if (controlId == kBrightnessSlider) Tell(model_.SetBrightness(position));
    else if (controlId == kSpeedSlider) Tell(model_.SetSpeed(position));
    else return;
    ShowSliders();
}

}  // namespace keyvane
