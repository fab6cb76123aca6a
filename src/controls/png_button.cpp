/*
 * Paints a button from borrowed whole-window pictures, one for each state, with an optional
 * caption on top. Setters store values and ask for a repaint; paintEvent then has CurrentPicture
 * reduce the enabled, alternate, down, hover and checked flags to one state, from which both
 * picture and text colour follow. A frame, when on, takes the picture's place. The picture
 * pointers are kept as given, so the pixmaps must stay alive until they are replaced.
 */
#include "controls/png_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace keyvane {
namespace {
// Slots of the picture and text colour arrays.
enum { kNormal, kHover, kPressed, kDisabled, kChecked };
}  // namespace

CPngButton::CPngButton(QWidget* parent, int controlId) : QAbstractButton(parent), controlId_(controlId) {
    setAttribute(Qt::WA_Hover, true);
    // The button paints every pixel it owns from its pictures; nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A click therefore leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void CPngButton::SetPictures(int x, int y, const QPixmap* normal, const QPixmap* hover,
                             const QPixmap* pressed, const QPixmap* disabled, const QPixmap* checked) {
    // The offset counts from 1: paintEvent subtracts one, so (51, 21) cuts from pixel (50, 20) of
    // the picture. The repaint comes from SetPicturesOnly.
    offset_ = QPoint(x, y);
    SetPicturesOnly(normal, hover, pressed, disabled, checked);
}

void CPngButton::SetPicturesOnly(const QPixmap* normal, const QPixmap* hover, const QPixmap* pressed,
                                 const QPixmap* disabled, const QPixmap* checked) {
    // The order must match the slot enum, by which PictureOf indexes; textColours_ follows the
    // same order.
    pictures_ = {normal, hover, pressed, disabled, checked};
    update();
}

void CPngButton::SetOffset(int x, int y) {
    offset_ = QPoint(x, y);
    update();
}

void CPngButton::SetAlternate(const QPixmap* a, const QPixmap* b, bool on, int choice) {
    // Every key button is given its look again at each redraw; an unchanged one is not
    // invalidated, which costs a walk over its siblings.
    if (a == alternateA_ && b == alternateB_ && on == alternateOn_ && choice == alternateChoice_) return;
    alternateA_ = a;
    alternateB_ = b;
    alternateOn_ = on;
    alternateChoice_ = choice;
    update();
}

// This flag is separate from QAbstractButton's own checked state, and clicking does not change it;
// the caller does.
void CPngButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    update();
}

void CPngButton::SetCaptionStyle(bool textOn, int pointSize, const QString& face, ColorRef normal,
                                 ColorRef hover, ColorRef pressed, ColorRef disabled, ColorRef checked,
                                 uint32_t format) {
    textOn_ = textOn;
    // A wild size from a caller must not ask the font engine for a huge font.
    pointSize_ = std::clamp(pointSize, 1, 200);
    face_ = face;
    textColours_ = {normal, hover, pressed, disabled, checked};
    format_ = format;
    update();
}

void CPngButton::SetDialogCaptionStyle(int pointSize, const QString& face, uint32_t format) {
    // Red is in the low byte: 0x00C0FF is red 255, green 192, blue 0, and 0x0080FF is red 255,
    // green 128, blue 0.
    SetCaptionStyle(true, pointSize, face, 0xFFFFFF, 0x00C0FF, 0x0080FF, 0x7F7F7F, 0xFFFFFF, format);
}

void CPngButton::SetCaptionInsets(int left, int right, int top, int bottom) {
    insetLeft_ = left;
    insetRight_ = right;
    insetTop_ = top;
    insetBottom_ = bottom;
    update();
}

void CPngButton::SetEscapement(int tenths, bool bold) {
    // Bold also applies to unrotated captions, through CaptionFont.
    escapement_ = tenths;
    bold_ = bold;
    update();
}

void CPngButton::SetFrame(ColorRef colour, int percent, bool on) {
    // The cap comes before the comparison, so a repeated 150 with the frame on is stored as 100
    // and seen as unchanged. With the frame off, 150 is kept.
    const int shownPercent = on ? std::min(percent, 100) : percent;
    if (colour == frameColour_ && shownPercent == framePercent_ && on == frameOn_) return;
    frameColour_ = colour;
    framePercent_ = shownPercent;
    frameOn_ = on;
    update();
}

void CPngButton::SetToolTipText(const QString& text, bool activate) {
    // An empty tip text makes Qt show no tip, which is how deactivating works.
    const QString shown = activate ? text : QString();
    if (shown != toolTip()) setToolTip(shown);
}

CPngButton::Picture CPngButton::CurrentPicture() const {
    // The order of the tests is the priority. A checked button under the mouse shows Hover and
    // returns to Checked when the pointer leaves; with an alternate on, neither pressing nor
    // hovering changes the picture.
    if (!isEnabled()) return Picture::Disabled;
    if (alternateOn_) return alternateChoice_ == 0 ? Picture::AlternateA : Picture::AlternateB;
    if (isDown()) return Picture::Pressed;
    if (hovered_) return Picture::Hover;
    if (checked_) return Picture::Checked;
    return Picture::Normal;
}

QColor CPngButton::CurrentTextColour() const {
    switch (CurrentPicture()) {
        case Picture::Disabled:
            return FromColorRef(textColours_[kDisabled]);
        case Picture::Pressed:
            return FromColorRef(textColours_[kPressed]);
        case Picture::Hover:
            return FromColorRef(textColours_[kHover]);
        case Picture::Checked:
            return FromColorRef(textColours_[kChecked]);
        // Both alternates land here too, so their caption keeps the normal colour even while the
        // button is pressed.
        default:
            return FromColorRef(textColours_[kNormal]);
    }
}

const QPixmap* CPngButton::PictureOf(Picture which) const {
    switch (which) {
        case Picture::Normal:
            return pictures_[kNormal];
        case Picture::Hover:
            return pictures_[kHover];
        case Picture::Pressed:
            return pictures_[kPressed];
        case Picture::Disabled:
            return pictures_[kDisabled];
        case Picture::Checked:
            return pictures_[kChecked];
        case Picture::AlternateA:
            return alternateA_;
        case Picture::AlternateB:
            return alternateB_;
    }
    return nullptr;
}

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Chosen once, so the picture and the callback's flag agree. The flag reports the state, also
    // when a frame was drawn or the slot was null.
    const Picture which = CurrentPicture();
    if (frameOn_) {
        p.setPen(QPen(FromColorRef(frameColour_), 2));
        p.setBrush(Qt::NoBrush);
        // A 2-pixel pen straddles its path, so the inset of 1 keeps the whole line inside the
        // widget.
        p.drawRect(QRectF(1, 1, width() - 2, height() - 2));
    } else if (const QPixmap* picture = PictureOf(which)) {
        // The button's region of the whole-window picture; parts outside the picture stay
        // undrawn.
        p.drawPixmap(QPoint(0, 0), *picture, QRect(offset_ - QPoint(1, 1), size()));
    }
    if (textOn_) DrawCaption(p, CurrentTextColour());
    // Ended before the callback, so that the callback can open its own painter on the button; a
    // widget takes one at a time.
    p.end();
    if (drawCallback_) drawCallback_(this, which == Picture::Normal);
}

QFont CPngButton::CaptionFont() const {
    QFont font(face_);
    font.setPointSize(pointSize_);
    font.setBold(bold_);
    return font;
}

// The insets are added to the edge coordinates, so a negative right or bottom shrinks the box: on
// a button 100 wide, left 10 and right -10 give a box 80 wide starting at 10.
QRect CPngButton::CaptionBox() const { return rect().adjusted(insetLeft_, insetTop_, insetRight_, insetBottom_); }

void CPngButton::DrawCaption(QPainter& p, const QColor& colour) {
    const QString caption = text();
    if (caption.isEmpty()) return;
    p.setFont(CaptionFont());
    p.setPen(colour);
    QRect box = CaptionBox();
    const int flags = QtTextFlags(format_);
    if (escapement_ == 0) {
        p.drawText(box, flags, caption);
        return;
    }
    // Rotated text: turned about the centre of the box so that the caption stays centred.
    p.save();
    p.translate(box.center());
    // QPainter turns clockwise for positive angles, hence the minus sign: an escapement of 900
    // becomes -90 degrees.
    p.rotate(-escapement_ / 10.0);
    // The origin now lies at the box's centre, so an 80 by 20 box starts at (-40, -10).
    const QRect turned(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    // Bold rotated captions are centred whatever the format says; others keep its alignment.
    p.drawText(turned, bold_ ? int(Qt::AlignCenter) : flags, caption);
    p.restore();
}

void CPngButton::enterEvent(QEnterEvent* event) {
    // CurrentPicture reads this flag, so it must be set before the repaint takes place.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace keyvane
