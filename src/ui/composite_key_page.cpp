#include "ui/composite_key_page.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>

#include "ui/automation_log.h"
#include "controls/base_dialog.h"
#include "controls/desktop_keyboard_grab.h"
#include "controls/qt_key_event.h"
#include "controls/skin_placement.h"
#include "model/composite_entry.h"
#include "model/key_names.h"
#include "model/lang_text.h"
#include "model/media_keys.h"
#include "platform/desktop_shortcuts.h"
#include "ui/control_ids/composite.h"

namespace keyvane {

using namespace composite_ids;
namespace {

// Print Screen reports only its release.
constexpr KeyCode kPrintScreen = 0x137;

}  // namespace

CompositeKeyPage::CompositeKeyPage(CBaseDialog* dlg)
    : QObject(dlg),
      dlg_(dlg),
      edit_(new QLineEdit(dlg)),
      kb_(new QCheckBox(dlg)),
      mou_(new QCheckBox(dlg)),
      kbLabel_(new QLabel(dlg)),
      mouLabel_(new QLabel(dlg)),
      hint_(new QLabel(dlg)),
      mouse_(new QComboBox(dlg)),
      keptKeys_(new QComboBox(dlg)),
      desktopNote_(new QLabel(dlg)),
      grab_(new DesktopKeyboardGrab(dlg)) {
    edit_->setReadOnly(true);
    dlg->RegisterControl(kKeyEdit, edit_);
    dlg->RegisterControl(kKeyboardChoice, kb_);
    dlg->RegisterControl(kMouseChoice, mou_);
    dlg->RegisterControl(kKeyboardLabel, kbLabel_);
    dlg->RegisterControl(kMouseLabel, mouLabel_);
    dlg->RegisterControl(kKeyHint, hint_);
    dlg->RegisterControl(kMouseList, mouse_);
    dlg->RegisterControl(kKeptKeysList, keptKeys_);
    dlg->RegisterControl(kDesktopNote, desktopNote_);
    for (QLabel* label : {kbLabel_, mouLabel_, hint_}) label->setStyleSheet(QStringLiteral("color:#E4E4E4;background:transparent"));
    desktopNote_->setWordWrap(true);
    desktopNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    desktopNote_->setStyleSheet(QStringLiteral("color:#FFB84D;background:transparent"));
    for (int i = 0; i < MouseFunctionCount; ++i) mouse_->addItem(QString());
    for (int i = 0; i < DesktopKeptKeyCount; ++i) keptKeys_->addItem(QString());
    keptKeys_->setCurrentIndex(-1);
    // A key chosen here is taken as if it had been pressed; the list then shows its prompt again,
    // the key's name being in the edit.
    connect(keptKeys_, &QComboBox::activated, this, [this](int item) {
        if (item < 0 || item >= DesktopKeptKeyCount) return;
        keptKeys_->setCurrentIndex(-1);
        take(DesktopKeptKeyCodes[item]);
    });
    connect(grab_, &DesktopKeyboardGrab::shortcutsInhibitChanged, this, [this] {
        AutomationLog(std::string("keyeditor shortcuts ") + ShortcutsInhibitName(grab_->shortcutsInhibit()));
        updateDesktopNote();
    });
    connect(kb_, &QCheckBox::clicked, this, [this] {
        setMouseMode(false);
        if (onModeChosen) onModeChosen();
    });
    connect(mou_, &QCheckBox::clicked, this, [this] {
        setMouseMode(true);
        if (onModeChosen) onModeChosen();
    });
}

CompositeKeyPage::~CompositeKeyPage() { stopCapture(); }

void CompositeKeyPage::place(const CIniFile& layout) {
    PlaceControl(edit_, layout, "BUTTONINFO", "FUNC_KEY_INPUT");
    PlaceControl(kb_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_KB");
    PlaceControl(kbLabel_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_KB_STATIC");
    PlaceControl(mou_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_MOU");
    PlaceControl(mouLabel_, layout, "BUTTONINFO", "FUNC_KEY_RADIO_MOU_STATIC");
    PlaceControl(mouse_, layout, "BUTTONINFO", "FUNC_KEY_COMBO_MOU");
    PlaceControl(hint_, layout, "BUTTONINFO", "TISHI_SINGLE_STATIC");
    PlaceControl(keptKeys_, layout, "BUTTONINFO", "FUNC_KEY_COMBO_WIN");
    PlaceControl(desktopNote_, layout, "BUTTONINFO", "FUNC_KEY_DESKTOP_NOTE");
}

void CompositeKeyPage::applyLanguage(int lang) {
    auto text = [lang](std::string_view key) { return QString::fromStdString(LangText(key, lang)); };
    kbLabel_->setText(text("IDS_MACRO_KB_KEY"));
    mouLabel_->setText(text("IDS_MACRO_MOU_KEY"));
    hint_->setText(text("SINGLE_STATIC"));
    for (int i = 0; i < MouseFunctionCount; ++i) mouse_->setItemText(i, text(MouseFunctionTextKeys[i]));
    const LangTexts texts(lang);
    for (int i = 0; i < DesktopKeptKeyCount; ++i)
        keptKeys_->setItemText(i, QString::fromStdString(KeyName(DesktopKeptKeyCodes[i], texts)));
    keptKeys_->setPlaceholderText(text("COMPOSITE_PICK_KEY"));
    desktopNote_->setText(text("COMPOSITE_DESKTOP_KEYS"));
    if (captured_ != 0 && !mouseMode()) edit_->setText(QString::fromStdString(KeyName(captured_)));
}

void CompositeKeyPage::setVisible(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{edit_, kb_, mou_, kbLabel_, mouLabel_, mouse_, keptKeys_})
        w->setVisible(visible);
    hint_->setVisible(visible && !hintHidden_);
    visible_ = visible;
    updateDesktopNote();
}

bool CompositeKeyPage::desktopMayTakeWindowsKeys() const {
    return DesktopMayTakeWindowsKeys(QGuiApplication::platformName().toStdString(), CurrentDisplaySession(),
                                     grab_->shortcutsInhibit());
}

void CompositeKeyPage::updateDesktopNote() {
    const bool shown = visible_ && capturing_ && desktopMayTakeWindowsKeys();
    if (shown == desktopNote_->isVisibleTo(dlg_)) return;
    desktopNote_->setVisible(shown);
    AutomationLog(shown ? "keyeditor desktop note shown" : "keyeditor desktop note hidden");
}

void CompositeKeyPage::show(KeyCode code) {
    captured_ = code;
    const int item = MouseItemOfCode(code);
    if (item >= 0) {
        mouse_->setCurrentIndex(item);
        edit_->clear();
        setMouseMode(true);
        return;
    }
    edit_->setText(code ? QString::fromStdString(KeyName(code)) : QString());
    setMouseMode(false);
}

void CompositeKeyPage::setMouseMode(bool mouse) {
    edit_->setEnabled(!mouse);
    keptKeys_->setEnabled(!mouse);
    mouse_->setEnabled(mouse);
    kb_->setChecked(!mouse);
    mou_->setChecked(mouse);
}

bool CompositeKeyPage::mouseMode() const { return mou_->isChecked(); }

int CompositeKeyPage::mouseItem() const { return mouse_->currentIndex(); }

void CompositeKeyPage::clearKey() {
    captured_ = 0;
    edit_->clear();
    setMouseMode(false);
}

void CompositeKeyPage::startCapture() {
    if (capturing_) return;
    capturing_ = true;
    tracker_.Reset();
    SetDetectableAutoRepeat(true);
    qApp->installEventFilter(this);
    // The page opens before its dialog is shown: the grab keeps trying until the window is on
    // the screen, or the Windows keys would go to the desktop's shell.
    grab_->take();
    updateDesktopNote();
}

void CompositeKeyPage::stopCapture() {
    if (!capturing_) return;
    capturing_ = false;
    if (qApp) qApp->removeEventFilter(this);
    grab_->release();
    SetDetectableAutoRepeat(false);
    updateDesktopNote();
}

bool CompositeKeyPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // Only keys meant for this dialog: a grab sends them all here.
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != dlg_) return false;
    // The grab sends the keys of an open drop-down list (the mouse functions) here as well: they
    // belong to the list, which is chosen from and closed with them.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QCoreApplication::sendEvent(popup->focusWidget() ? popup->focusWidget() : popup, event);
        return true;
    }
    return handleKey(static_cast<QKeyEvent*>(event));
}

bool CompositeKeyPage::handleKey(QKeyEvent* event) {
    // Keys the program does not know and media keys go on untouched. This is decided without
    // the tracker: an event that goes on is offered again to the widget's parents.
    const KeyMessage plain = KeyMessageFromQt(*event);
    if (IsMediaKey(plain.code)) return grab_->handOn(*event);
    if (plain.code == 0) return false;
    const KeyMessage msg = tracker_.Translate(NativeKeyEventFromQt(*event));
    // The keys the desktop keeps for itself unless the keyboard is grabbed: taken on their press
    // and their release, in either mode.
    if (IsDesktopKeptKey(msg.code)) {
        take(msg.code);
    } else if (!mouseMode()) {
        const bool firstPress = msg.reported && !msg.release && !msg.autoRepeat;
        const bool printScreenRelease = msg.reported && msg.release && msg.code == kPrintScreen;
        if (firstPress || printScreenRelease) take(msg.code);
    }
    return true;
}

void CompositeKeyPage::take(KeyCode code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(code));
    AutomationLog(std::string("keyeditor captured ") + hex);
    captured_ = code;
    edit_->setText(QString::fromStdString(KeyName(code)));
    if (onCaptured) onCaptured(code);
}

}  // namespace keyvane
