/*
 * A slider drawn from a picture that converts between pixels along its length and positions in a
 * range. Mouse, wheel and keys do nothing unless Accepting() agrees, and their changes go through
 * MoveTo(), which clamps, repaints and calls Notify(). SetRange() and SetPosition() clamp and
 * repaint without notifying, so code that sets the value does not hear its own change back.
 * focused_ is the slider's own mark, set by a press and cleared when the pointer leaves.
 */
#include "controls/bitmap_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace keyvane {

CBitmapSlider::CBitmapSlider(QWidget* parent, int controlId) : QWidget(parent), controlId_(controlId) {
    setFocusPolicy(Qt::ClickFocus);
}

// The bitmap's size becomes the control's size, and with it the length the pixel conversions work
// on; a null bitmap leaves the size alone.
void CBitmapSlider::SetBackgroundBitmap(const QPixmap& bitmap) {
    background_ = bitmap;
    if (!bitmap.isNull()) resize(bitmap.size());
    update();
}

void CBitmapSlider::SetPictureBitmap(const QPixmap& bitmap) {
    picture_ = bitmap;
    update();
}

void CBitmapSlider::SetRange(int minimum, int maximum) {
    // Bounds given in reverse are swapped: (100, 0) becomes 0 to 100. The current position is then
    // pulled into the new range.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
    update();
}

void CBitmapSlider::SetPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    update();
}

// An empty range or a control of no length has every position at pixel 0, and every pixel
// stands for the minimum: no division by zero.
int CBitmapSlider::PixelOfPosition(int position) const {
    // Widened first, because the distance between two ints may not fit an int. With range 0 to 100
    // and length 200, position 25 gives 25 * 200 / 100 = pixel 50.
    const long long span = static_cast<long long>(maximum_) - minimum_;
    if (span <= 0) return 0;
    return static_cast<int>((static_cast<long long>(position) - minimum_) * Length() / span);
}

int CBitmapSlider::PositionOfPixel(int pixel) const {
    const long long span = static_cast<long long>(maximum_) - minimum_;
    const int length = Length();
    if (span <= 0 || length <= 0) return minimum_;
    // Horizontal sliders take the pointer 10 pixels further along, as the skins expect.
    const long long along = vertical_ ? pixel : static_cast<long long>(pixel) + 10;
    // With range 0 to 100 and length 200, pixel 50 gives 50 * 100 / 200 = 25 when vertical, but
    // (50 + 10) * 100 / 200 = 30 when horizontal. Horizontal pixel 195 gives 102, which the clamp
    // brings to 100; the same clamp catches pointers dragged past either end.
    const long long position = minimum_ + along * span / length;
    return static_cast<int>(std::clamp<long long>(position, minimum_, maximum_));
}

int CBitmapSlider::Along(const QPointF& point) const {
    return static_cast<int>(vertical_ ? point.y() : point.x());
}

void CBitmapSlider::MoveTo(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    update();
    Notify();
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull()) p.drawPixmap(rect(), picture_);
    if (focused_) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A one-pixel pen draws the right and bottom edges just outside the rectangle's size, so
        // it is shrunk by one to stay visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (!Accepting() || event->button() != Qt::LeftButton) return;
    // With the mouse grabbed, moves and the release arrive here even when the pointer is outside
    // the control; mouseReleaseEvent() gives it back.
    grabMouse();
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    focused_ = true;
    const int pixel = Along(event->position());
    // A press on the pixel of the current position keeps the value and only repaints for the focus
    // frame.
    if (pixel != PixelOfPosition(position_)) {
        MoveTo(PositionOfPixel(pixel));
    } else {
        update();
    }
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!Accepting() || !dragging_) return;
    const int pixel = Along(event->position());
    if (pixel != PixelOfPosition(position_)) MoveTo(PositionOfPixel(pixel));
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!Accepting() || event->button() != Qt::LeftButton) return;
    releaseMouse();
    dragging_ = false;
    // Notifies even when nothing moved, so the end of every accepted click or drag is reported.
    Notify();
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    if (!Accepting()) return;
    int target = position_;
    switch (event->key()) {
        case Qt::Key_PageUp:
            target = position_ - page_;
            break;
        case Qt::Key_PageDown:
            target = position_ + page_;
            break;
        case Qt::Key_End:
            target = maximum_;
            break;
        case Qt::Key_Home:
            target = minimum_;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            target = position_ + 1;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            target = position_ - 1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // The target may lie outside the range, as with Page Up near the minimum; MoveTo() clamps it.
    // A key pressed at the end of the range still notifies, with the position unchanged.
    MoveTo(target);
}

void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    // The wheel works only between a press on the slider and the pointer leaving it. Keys do not
    // test focused_ and follow Qt's keyboard focus instead.
    if (!Accepting() || !focused_) return;
    // A turn away from the user moves toward the minimum, a turn toward the user toward the
    // maximum, whatever the size of the step.
    const int delta = event->angleDelta().y();
    if (delta > 0) {
        MoveTo(position_ - 1);
    } else if (delta < 0) {
        MoveTo(position_ + 1);
    } else {
        // A purely horizontal turn has a vertical delta of 0: the position stays, but is still
        // reported.
        Notify();
    }
}

void CBitmapSlider::leaveEvent(QEvent* event) {
    focused_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace keyvane
