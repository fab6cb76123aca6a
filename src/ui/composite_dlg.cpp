/*
 * Runs the modal dialog that edits the action of one slot. OnInitDialog reads the slot's entry
 * into opened_ and chooses page_, the entry kind in force, which decides the visible page, its
 * pictures and what Apply writes. The pages report changes through callbacks that update page_ and
 * the modified flag. SetTarget must come before the dialog is shown, and OK, Cancel and the
 * destructor all pass through cleanUp, which undoes the opening once.
 */
#include "ui/composite_dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include "ui/automation_log.h"
#include "controls/png_button.h"
#include "controls/skin_placement.h"
#include "device/device_state.h"
#include "device/key_action_encoding.h"
#include "model/key_captions.h"
#include "model/text_format.h"
#include "model/dialog_placement.h"
#include "model/edit_state.h"
#include "model/lang_text.h"
#include "model/macro_records.h"
#include "model/working_config.h"
#include "platform/paths.h"
#include "ui/composite_key_page.h"
#include "ui/composite_list_page.h"
#include "ui/composite_macro_page.h"
#include "ui/control_ids/composite.h"

namespace keyvane {

using namespace composite_ids;
namespace {

// Ties a control id to the key under which the layout's BUTTONINFO section places that control.
struct SkinButton {
    int id;
    const char* skinKey;
};
// In drawing order: the page panel and the title lie under everything else.
constexpr SkinButton kButtons[] = {
    {kPanel, "CONTROL_MASK"},         {kTitle, "CONTROL_TITLE"},         {kKeyPageButton, "CONTROL_KEY"},
    {kMacroPageButton, "CONTROL_MACRO"}, {kMediaPageButton, "CONTROL_MEDIA"}, {kFunctionPageButton, "CONTROL_FUNCTION"},
    {kClear, "CONTROL_CLEAR"},        {kOsk, "CONTROL_OSK"},             {kApply, "CONTROL2_APPLY"},
    {kOk, "CONTROL_OK"},              {kCancel, "CONTROL_CANCEL"},
};

// Returns a reference so that callers can replace the pointer. QPointer turns null when the dialog
// is destroyed, so a stale address is not handed out.
QPointer<Keyvane_DlgComposite>& OpenDialog() {
    static QPointer<Keyvane_DlgComposite> dialog;
    return dialog;
}

// The desktop's on-screen keyboard, when one is installed.
QString OnScreenKeyboardProgram() {
    // The order is the preference: the first program found on the search path wins.
    for (const char* name : {"onboard", "florence", "matchbox-keyboard", "xvkbd"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

// The right and bottom edges are exclusive. A rectangle at left 100 with width 50 gives 150,
// whereas QRect::right() would give 149, so left plus width is computed by hand.
PlaceRect RectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

Keyvane_DlgComposite::Keyvane_DlgComposite(QWidget* owner)
    : CBaseDialog(134, owner, DataFolder() / kCompositeLayout, (DataFolder() / kCompositeLayout).parent_path()),
      owner_(owner) {
    // Beside the main window, not above every other window. It blocks the main window only: the
    // tray menu stays usable (a profile chosen there is refused while the dialog is open, and
    // Exit closes the dialog first).
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    setWindowModality(Qt::WindowModal);
    setFont(QFont(QStringLiteral("Arial Unicode MS")));
}

// Covers a dialog destroyed without OK or Cancel. After either of those open_ is already false, so
// the open count is not lowered a second time.
Keyvane_DlgComposite::~Keyvane_DlgComposite() { cleanUp(); }

// Gives null when the id has no control yet or the control is not a CPngButton.
CPngButton* Keyvane_DlgComposite::button(int id) const { return qobject_cast<CPngButton*>(Control(id)); }

void Keyvane_DlgComposite::SetTarget(int targetSlot, int targetControl) {
    targetSlot_ = targetSlot;
    targetControl_ = targetControl;
    macroOnly_ = targetControl == MacroOnlyControlId;
}

int Keyvane_DlgComposite::Open(int targetSlot, int targetControl) {
    SetTarget(targetSlot, targetControl);
    return exec();
}

void Keyvane_DlgComposite::buildControls() {
    // Set once and not reset, so a dialog shown again keeps its controls and does not connect
    // their signals twice. applyLanguage also relies on it before touching the controls.
    built_ = true;
    for (const SkinButton& b : kButtons) {
        // Built while the dialog is being shown: children made now must be shown by hand.
        auto* button = new CPngButton(this, b.id);
        RegisterControl(b.id, button);
        button->show();
    }
    for (int id : {kOk, kCancel, kApply, kKeyPageButton, kMacroPageButton, kMediaPageButton, kFunctionPageButton})
        button(id)->SetDialogCaptionStyle(9, QStringLiteral("Arial Unicode MS"));
    // The panel and the title are pictures only; disabled, they cannot be clicked or take the
    // focus.
    button(kPanel)->setEnabled(false);
    button(kTitle)->setEnabled(false);
    heading_ = new QLabel(this);
    heading_->setStyleSheet(QStringLiteral("color:#E4E4E4;background:transparent"));
    RegisterControl(kHeading, heading_);
    heading_->show();
    storeNote_ = new QLabel(this);
    storeNote_->setWordWrap(true);
    storeNote_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    storeNote_->setStyleSheet(QStringLiteral("color:#FFB84D;background:transparent"));
    RegisterControl(kStoreNote, storeNote_);
    keyPage_ = new CompositeKeyPage(this);
    macroPage_ = new CompositeMacroPage(this);
    macroPage_->onModified = [this] { setModified(true); };
    // A recording shows in the page's pictures.
    macroPage_->onRecordingChanged = [this] {
        // setupPage stops a recording after page_ has changed. A report arriving then returns
        // here, and setupPage assigns the new page's pictures itself.
        if (page_ != KindPlayMacro) return;
        assignImages();
        macroPage_->place(layout(), pageImages());
    };
    mediaPage_ = std::make_unique<CompositeListPage>(this, kMediaHint, kMediaList, "MEDIA_SETTING_TISHI", "FUNC_MEDIA_SELECT");
    functionPage_ =
        std::make_unique<CompositeListPage>(this, kFunctionHint, kFunctionList, "FUNCTION_KEY_SETTING_TISHI", "FUNC_FUNCTION_SELECT");

    keyPage_->onCaptured = [this](KeyCode) {
        // The key page is also shown for the factory action and for kinds without a page. A
        // captured key makes the choice a real one, so page_ moves to KindKey and Apply writes the
        // key instead of the old kind.
        page_ = KindKey;
        setModified(true);
    };
    keyPage_->onModeChosen = [this] {
        page_ = KindKey;
        setModified(true);
    };
    connect(button(kKeyPageButton), &QAbstractButton::clicked, this, [this] { choosePage(KindKey); });
    connect(button(kMacroPageButton), &QAbstractButton::clicked, this, [this] { choosePage(KindPlayMacro); });
    connect(button(kMediaPageButton), &QAbstractButton::clicked, this, [this] { choosePage(KindMultimedia); });
    connect(button(kFunctionPageButton), &QAbstractButton::clicked, this, [this] { choosePage(KindFunction); });
    connect(button(kClear), &QAbstractButton::clicked, this, [this] { onClear(); });
    connect(button(kApply), &QAbstractButton::clicked, this, [this] { Apply(); });
    connect(button(kOk), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kCancel), &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(button(kOsk), &QAbstractButton::clicked, this, [] {
        const QString program = OnScreenKeyboardProgram();
        if (!program.isEmpty()) QProcess::startDetached(program, {});
    });
    // Leaving the program closes the dialog as Cancel does: the keyboard grab goes with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (open_) OnCancel();
    });

    // A page's pictures are decoded when the page is first shown (most openings show one page)
    // and kept: the dialog is opened once for every key a user changes.
    const QSize client = size();
    keyImages_.Prepare(DataFolder(), state_files::kCompositeKey, client, true);
    macroImages_.Prepare(DataFolder(), state_files::kCompositeMacro, client, true);
    recordingImages_.Prepare(DataFolder(), state_files::kCompositeMacro2, client, true);
    mediaImages_.Prepare(DataFolder(), state_files::kCompositeMedia, client, true);
    functionImages_.Prepare(DataFolder(), state_files::kCompositeFunction, client, true);
}

// The macro page has two sets, one of them for the time of a recording. The default case serves
// the factory action and the kinds without a page too, because the key page stands in for them.
SkinImageSet& Keyvane_DlgComposite::pageImages() {
    switch (page_) {
        case KindPlayMacro: return macroPage_->recording() ? recordingImages_ : macroImages_;
        case KindMultimedia: return mediaImages_;
        case KindFunction: return functionImages_;
        default: return keyImages_;
    }
}

void Keyvane_DlgComposite::assignImages() {
    SkinImageSet& set = pageImages();
    set.Render();
    for (const SkinButton& b : kButtons) {
        // The test goes by id range: an id in kButtons numbered between these two would be treated
        // as a page button as well.
        const bool pageButton = b.id >= kKeyPageButton && b.id <= kFunctionPageButton;
        // The page buttons show the page in force with their pressed picture.
        PlaceImageButton(button(b.id), layout(), "BUTTONINFO", b.skinKey, set.slot(kSlotNormal), set.slot(kSlotHover),
                         set.slot(kSlotPressed), set.slot(kSlotDisabled),
                         pageButton ? set.slot(kSlotPressed) : set.slot(kSlotChecked));
    }
}

bool Keyvane_DlgComposite::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    // Controls are built at the first opening; what follows resets their state for each opening.
    if (!built_) buildControls();
    // Opening.
    open_ = true;
    // Raised once for an opening and lowered by cleanUp, which uses open_ to keep the two in
    // balance.
    Edits().compositeOpenCount.fetch_add(1);
    OpenDialog() = this;
    PlaceControl(heading_, layout(), "BUTTONINFO", "KEY_SETTING");
    PlaceControl(storeNote_, layout(), "BUTTONINFO", "KEY_STORE_NOTE");
    keyPage_->place(layout());
    macroPage_->place(layout(), macroImages_);
    mediaPage_->place(layout());
    functionPage_->place(layout());
    // Both lists start at their first item. If the entry is of one of these kinds, setupPage(true)
    // below then selects the entry's own item.
    mediaPage_->select(0);
    functionPage_->select(0);
    keyPage_->setHintHidden(macroOnly_);
    mediaPage_->setHintHidden(macroOnly_);
    functionPage_->setHintHidden(macroOnly_);
    const int lang = CurrentLanguageIndex();
    applyLanguage(lang);
    const QString osk = OnScreenKeyboardProgram();
    button(kClear)->SetToolTipText(QString::fromStdString(LangText("COMPOSITE_PROMPT_CLEAR", lang)));

    opened_ = ReadSlotAction(EditedProfile(Device().activeProfile), targetSlot_);
    // The entry's value is passed as a macro id only when its kind is KindPlayMacro; for another
    // kind it means something else, so 0 is passed.
    macroPage_->load(opened_.kind == KindPlayMacro ? static_cast<uint16_t>(opened_.value) : 0);
    // Macro-only mode starts on the macro page whatever the entry holds, and the page buttons
    // disabled below keep it there.
    page_ = macroOnly_ ? static_cast<uint16_t>(KindPlayMacro) : opened_.kind;
    setupPage(true);
    for (int id : {kKeyPageButton, kMediaPageButton, kFunctionPageButton, kClear})
        button(id)->setEnabled(!macroOnly_);
    button(kOsk)->setEnabled(!osk.isEmpty());
    button(kOsk)->SetToolTipText(
        QString::fromStdString(LangText(osk.isEmpty() ? "COMPOSITE_OSK_MISSING" : "COMPOSITE_PROMPT_OSK", lang)));
    // Must follow the setup above: it clears a change that filling the pages may have reported, so
    // the dialog opens with Apply disabled.
    setModified(false);
    placeDialog();
    return true;
}

// Brings the controls in line with page_, which the caller has set. With initial true the page is
// filled from opened_; with false it keeps what was chosen on it earlier in this opening, so
// switching away and back loses no selection in the lists.
void Keyvane_DlgComposite::setupPage(bool initial) {
    const bool keyPage = page_ != KindPlayMacro && page_ != KindMultimedia && page_ != KindFunction;
    // The page left behind lets the keyboard go before the new one may take it.
    if (!keyPage) keyPage_->stopCapture();
    if (page_ != KindPlayMacro) macroPage_->stopRecording();
    switch (page_) {
        case KindPlayMacro:
            break;
        case KindMultimedia:
            if (initial) mediaPage_->select(static_cast<int>(opened_.value));
            break;
        case KindFunction:
            if (initial) functionPage_->select(static_cast<int>(opened_.value));
            break;
        default:
            // An entry that is not a key, such as the factory action, shows 0 because its value is
            // no key. page_ keeps the original kind, so Apply can still tell it from a chosen key.
            if (initial) keyPage_->show(page_ == KindKey ? opened_.value : 0);
            keyPage_->startCapture();
            break;
    }
    keyPage_->setVisible(keyPage);
    macroPage_->setVisible(page_ == KindPlayMacro);
    mediaPage_->setVisible(page_ == KindMultimedia);
    functionPage_->setVisible(page_ == KindFunction);
    assignImages();
    button(kKeyPageButton)->SetChecked(keyPage);
    button(kMacroPageButton)->SetChecked(page_ == KindPlayMacro);
    button(kMediaPageButton)->SetChecked(page_ == KindMultimedia);
    button(kFunctionPageButton)->SetChecked(page_ == KindFunction);
}

// Handles a click on a page button. From KindMultimedia, the key button sets page_ to KindKey and
// switches; from KindDefault the key page is already visible, so page_ stays KindDefault until a
// key is captured or a mode chosen. Either way the dialog counts as modified, whereas choosing
// another page already in force changes nothing.
void Keyvane_DlgComposite::choosePage(uint16_t page) {
    if (page == KindKey) {
        // The single-key page covers the factory action too: only another page switches to it.
        if (page_ != KindKey && page_ != KindDefault) {
            page_ = KindKey;
            setupPage(false);
        }
        setModified(true);
        return;
    }
    if (page_ == page) return;
    page_ = page;
    setupPage(false);
    setModified(true);
}

// Goes through choosePage to leave the current page properly and mark the change. From the macro
// page this stops a recording, shows the key page with page_ at KindKey, empties the key and then
// sets KindDefault. If page_ was KindDefault already, choosePage leaves it so and the block is
// skipped.
void Keyvane_DlgComposite::onClear() {
    choosePage(KindKey);
    if (page_ == KindKey) {
        keyPage_->clearKey();
        // Must come after choosePage, which would otherwise leave KindKey in force with no key
        // captured.
        page_ = KindDefault;
    }
}

void Keyvane_DlgComposite::setModified(bool on) {
    modified_ = on;
    // Before buildControls there is no Apply button, hence the null test.
    if (CPngButton* apply = button(kApply)) apply->setEnabled(on);
}

void Keyvane_DlgComposite::Apply() {
    const int profile = EditedProfile(Device().activeProfile);
    // The macros first: the key's entry may name a macro made in this opening.
    macroPage_->applyMacros();
    // An entry of a kind the dialog has no page for (disabled, launch, stop, text) keeps its
    // action and its string until the user picks a page.
    if (IsCompositeKind(page_)) {
        // Takes the state of all the pages, including hidden ones; choice.page names the one in
        // force.
        CompositeChoice choice;
        choice.page = page_;
        choice.mouseMode = keyPage_->mouseMode();
        choice.capturedCode = keyPage_->capturedCode();
        choice.mouseItem = keyPage_->mouseItem();
        choice.mediaItem = mediaPage_->selected();
        choice.functionItem = functionPage_->selected();
        choice.macroId = macroPage_->selectedId();
        choice.loops = static_cast<uint16_t>(macroPage_->loops());
        WriteSlotAction(profile, targetSlot_, BuildCompositeEntry(targetSlot_, choice));
    }
    setModified(false);
    Q_EMIT keyApplied();
}

// Writes the entry even when nothing was modified. Apply has to run before cleanUp, which discards
// the macro page's edits and clears open_; the open_ test keeps a closed dialog from writing
// again.
void Keyvane_DlgComposite::OnOK() {
    if (open_) Apply();
    cleanUp();
    CBaseDialog::OnOK();
}

// Drops what has not been applied; entries already written by Apply in this opening stay in the
// working configuration.
void Keyvane_DlgComposite::OnCancel() {
    cleanUp();
    CBaseDialog::OnCancel();
}

// May run several times for one dialog, for example from OnOK and then from the destructor.
// Capture and recording are stopped on each call, but the part after the open_ test runs once per
// opening, so the shared count drops by one and not by two.
void Keyvane_DlgComposite::cleanUp() {
    if (keyPage_) keyPage_->stopCapture();
    if (macroPage_) macroPage_->stopRecording();
    if (!open_) return;
    if (macroPage_) macroPage_->discard();
    open_ = false;
    modified_ = false;
    Edits().compositeOpenCount.fetch_sub(1);
    // Another dialog may have registered itself since; its pointer must not be cleared.
    if (OpenDialog() == this) OpenDialog() = nullptr;
}

// Sets the texts for the current target as well as the language, since the heading and the note
// depend on the slot. OnInitDialog therefore calls it at each opening. In macro-only mode the
// three unavailable page buttons get an empty caption.
void Keyvane_DlgComposite::applyLanguage(int index) {
    if (!built_) return;
    auto text = [index](std::string_view key) { return QString::fromStdString(LangText(key, index)); };
    const QString none;
    button(kKeyPageButton)->setText(macroOnly_ ? none : text("SINGLE_KEY"));
    button(kMediaPageButton)->setText(macroOnly_ ? none : text("MULTI_MEDIA"));
    button(kFunctionPageButton)->setText(macroOnly_ ? none : text("FUNCTION_KEY"));
    button(kMacroPageButton)->setText(text("MACRO_SETTING"));
    button(kOk)->setText(text("MACRO_OK"));
    button(kCancel)->setText(text("MACRO_CANCLE"));
    button(kApply)->setText(text("PROFILE_APPLY"));
    heading_->setText(QString::fromStdString(CompositeHeadingText(targetSlot_, macroOnly_, index)));
    // A key the keyboard's default table has no position for: its assignment stays in the file.
    const bool fileOnly = !SlotOnKeyboard(CurrentDefaultKeyActions(), targetSlot_);
    storeNote_->setText(fileOnly ? QString::fromStdString(FormatTextWithString(
                                       LangText("COMPOSITE_FILE_ONLY", index), SlotKeyName(targetSlot_, LangTexts(index))))
                                 : QString());
    storeNote_->setVisible(fileOnly);
    // Logged only when the dialog is visible, as the log records what the user would see.
    if (fileOnly && isVisible()) AutomationLog("keyeditor note " + storeNote_->text().toStdString());
    keyPage_->applyLanguage(index);
    macroPage_->applyLanguage(index);
    mediaPage_->setTexts(text("MEDIA_EDIT_TISHI"), MediaListItems());
    functionPage_->setTexts(text("FUNCTION_TISHI"), FunctionListItems(index));
}

// Uses the screen of the clicked button, then the owner's, then the primary one. Without a screen
// the dialog stays where it is.
void Keyvane_DlgComposite::placeDialog() {
    QWidget* anchor = nullptr;
    if (auto* base = qobject_cast<CBaseDialog*>(owner_.data())) anchor = base->Control(targetControl_);
    QScreen* screen = anchor ? anchor->screen() : (owner_ ? owner_->screen() : QGuiApplication::primaryScreen());
    if (!screen) return;
    // The screen less its panels: a dialog under a panel hides its OK and Cancel as well.
    const PlaceRect area = RectOf(screen->availableGeometry());
    PlacePoint at;
    // Macro-only mode is centred even though its button exists; the same is done when the target
    // id has no control to stand beside.
    if (macroOnly_ || !anchor) {
        at = CentreOnScreen(area, width(), height());
    } else {
        // The anchor's own position is relative to its parent, while the screen area is in global
        // coordinates, so its corner is converted first.
        const QRect r(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        at = PlaceBesideButton(area, RectOf(r), width(), height());
    }
    move(at.x, at.y);
}

void Keyvane_DlgComposite::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never close the dialog; OK and Cancel do.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        case Qt::Key_F1:
            // Help; on the single-key page F1 is captured as a key before it gets here.
            Q_EMIT helpRequested();
            event->accept();
            return;
        default:
            CBaseDialog::keyPressEvent(event);
    }
}

// Joins the key's name and the purpose with a colon, so a key named "G1" gives "G1: " followed by
// the translated text.
std::string CompositeHeadingText(int slot, bool macroOnly, int language) {
    const LangTexts texts(language);
    // The key it edits first: several dialogs opened one after another look alike otherwise.
    return SlotKeyName(slot, texts) + ": " + texts.Text(macroOnly ? "MACRO_EDIT_TISHI" : "KEY_SETTING_TISHI");
}

// Blocks until the dialog closes. The dialog lives on this stack frame, so its destructor has run
// cleanUp by the time the caller gets the result.
int OpenCompositeDialog(QWidget* owner, int slot, int buttonId) {
    Keyvane_DlgComposite dialog(owner);
    return dialog.Open(slot, buttonId);
}

Keyvane_DlgComposite* OpenCompositeDialogInstance() { return OpenDialog().data(); }

void CloseCompositeDialog() {
    // Ends the modal loop without deleting the dialog, which still belongs to whoever created it.
    // cleanUp clears the registered pointer, so a second call finds nothing to close.
    if (Keyvane_DlgComposite* dialog = OpenDialog().data()) dialog->OnCancel();
}

}  // namespace keyvane
