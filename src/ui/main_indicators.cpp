/*
 * Puts the indicators and Flip switches on the window and keeps their pictures in step with the G
 * bank and the stored Flip state. A click on a switch toggles the stored state, and
 * applyFlipState() reads it back to decide which half of the top row is enabled. Pointer events on
 * the switches reach eventFilter(), which starts or stops a timer that alternates two arrow
 * pictures. Controls are found again by id through the window, so they have to be registered
 * before they are looked up.
 */
#include "ui/main_indicators.h"

#include <QEvent>

#include "ui/automation_log.h"
#include "controls/base_dialog.h"
#include "controls/png_button.h"
#include "controls/skin_placement.h"
#include "model/profile_settings.h"
#include "platform/paths.h"
#include "ui/control_ids/main.h"

namespace keyvane {

using namespace main_ids;

// main_ is a reference, so mainPictures has to outlive this object.
MainIndicators::MainIndicators(CBaseDialog* window, const SkinImageSet& mainPictures)
    : QObject(window), window_(window), main_(mainPictures) {
    static constexpr std::pair<int, const char*> indicators[] = {
        {kCapsLock, "LOCK_CAPS"}, {kNumLock, "LOCK_NUM"},   {kScrollLock, "LOCK_SCROLL"}, {kBank, "LOCK_AB"},
        {kFlipState, "FLIP_0"}, {kFlip1, "FLIP_1"}, {kFlip2, "FLIP_2"},
    };
    for (const auto& [id, key] : indicators) place(id, key);
    for (int id : {kCapsLock, kNumLock, kScrollLock, kBank, kFlipState}) button(id)->setEnabled(false);
    for (int id = kFirstD; id <= kLastD; ++id) {
        // The number in the skin key starts at 1: the id kFirstD + 2 takes KEY_D3.
        if (!window_->Control(id)) place(id, QStringLiteral("KEY_D%1").arg(id - kFirstD + 1).toLatin1().constData());
    }

    arrows_.Prepare(DataFolder(), state_files::kArrow, window_->size());
    static constexpr std::pair<int, const char*> arrows[] = {{kLeftFlipArrow, "LEFT_ARROW"}, {kRightFlipArrow, "RIGHT_ARROW"}};
    for (const auto& [id, key] : arrows) {
        auto* b = new CPngButton(window_, id);
        // Both arrows start with the same picture key; stepArrow() sets the one that fits before
        // it shows a button.
        PlaceArrowButton(b, window_->layout(), "BUTTONINFO", key, "BUTTONINFO2", "UP_ARROW_LEFT1",
                         arrows_.slot(kSlotNormal));
        b->setEnabled(false);
        b->hide();
        window_->RegisterControl(id, b);
    }
    // Kept so that eventFilter() can tell the switches apart without asking the window.
    flip1_ = button(kFlip1);
    flip2_ = button(kFlip2);
    for (int id : {kFlip1, kFlip2}) {
        button(id)->installEventFilter(this);
        connect(button(id), &QAbstractButton::clicked, this, [this] { flip(); });
    }
    arrowTimer_.setInterval(kArrowFrameMs);
    connect(&arrowTimer_, &QTimer::timeout, this, [this] { stepArrow(); });
    applyFlipState();
}

CPngButton* MainIndicators::place(int id, const char* skinKey) {
    auto* b = new CPngButton(window_, id);
    PlaceImageButton(b, window_->layout(), "BUTTONINFO", skinKey, main_);
    window_->RegisterControl(id, b);
    return b;
}

// Null when the window has no such control or it is not a CPngButton.
CPngButton* MainIndicators::button(int id) const { return qobject_cast<CPngButton*>(window_->Control(id)); }

void MainIndicators::showGBank(int bank) {
    // Any nonzero value counts as bank B: 2 is stored as 1.
    bank_ = bank ? 1 : 0;
    // The indicator is disabled, so its disabled slot is what shows: lit for bank B.
    if (CPngButton* b = button(kBank)) {
        b->SetChecked(bank_ == 1);
        b->SetPicturesOnly(main_.slot(kSlotNormal), main_.slot(kSlotHover), main_.slot(kSlotPressed),
                           main_.slot(bank_ ? kSlotChecked : kSlotDisabled), main_.slot(kSlotChecked));
    }
}

void MainIndicators::flip() {
    AutomationLog("flip " + std::to_string(ToggleFlip()));
    applyFlipState();
    // The arrow under the pointer now points the other way.
    if (hoveredFlip_) showArrow(hoveredFlip_);
}

void MainIndicators::applyFlipState() {
    // Only a stored 1 selects D; with any other value the F keys are enabled and the D keys
    // disabled.
    const bool d = ReadFlip() == 1;
    for (int id = kFirstF; id <= kLastF; ++id)
        if (QWidget* w = window_->Control(id)) w->setEnabled(!d);
    for (int id = kFirstD; id <= kLastD; ++id)
        if (QWidget* w = window_->Control(id)) w->setEnabled(d);
    // The state picture is disabled: its disabled slot shows F, the pressed picture D.
    if (CPngButton* b = button(kFlipState)) {
        b->SetChecked(d);
        b->SetPicturesOnly(main_.slot(kSlotNormal), main_.slot(kSlotHover), main_.slot(kSlotPressed),
                           main_.slot(d ? kSlotPressed : kSlotDisabled), main_.slot(kSlotChecked));
    }
}

bool MainIndicators::eventFilter(QObject* watched, QEvent* event) {
    // Only the pointer entering and leaving: the switches also see events while the window is
    // torn down, when its table of controls is gone.
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave) return QObject::eventFilter(watched, event);
    const int id = watched == flip1_ ? kFlip1 : watched == flip2_ ? kFlip2 : 0;
    if (id && type == QEvent::Enter) showArrow(id);
    if (id && type == QEvent::Leave) hideArrows();
    return QObject::eventFilter(watched, event);
}

void MainIndicators::showArrow(int flipId) {
    // hideArrows() clears hoveredFlip_, so it has to come before the assignment. The first picture
    // is drawn at once below, as the timer's first tick comes only after kArrowFrameMs.
    hideArrows();
    hoveredFlip_ = flipId;
    frame_ = 1;
    arrows_.Render();
    stepArrow();
    arrowTimer_.start();
}

void MainIndicators::stepArrow() {
    if (!hoveredFlip_) return;
    const bool left = hoveredFlip_ == kFlip1;
    const char* name = ReadFlip() == 1 ? (left ? "UP_ARROW_LEFT" : "UP_ARROW_RIGHT")
                                       : (left ? "DOWN_ARROW_LEFT" : "DOWN_ARROW_RIGHT");
    // With Flip stored as 1 and the pointer on kFlip1, the keys run UP_ARROW_LEFT1,
    // UP_ARROW_LEFT2, then UP_ARROW_LEFT1 again.
    arrowKey_ = QString::asprintf("%s%d", name, frame_);
    // The hovered switch picks the button and its place; the Flip state affects only the picture.
    const int arrowId = left ? kLeftFlipArrow : kRightFlipArrow;
    PlaceArrowButton(button(arrowId), window_->layout(), "BUTTONINFO", left ? "LEFT_ARROW" : "RIGHT_ARROW",
                     "BUTTONINFO2", arrowKey_.toStdString(), arrows_.slot(kSlotNormal));
    button(arrowId)->show();
    frame_ = frame_ == 1 ? 2 : 1;
}

void MainIndicators::hideArrows() {
    arrowTimer_.stop();
    // At 0, stepArrow() returns without drawing and flip() does not bring an arrow back.
    hoveredFlip_ = 0;
    arrowKey_.clear();
    for (int id : {kLeftFlipArrow, kRightFlipArrow})
        if (CPngButton* b = button(id)) b->hide();
}

}  // namespace keyvane
