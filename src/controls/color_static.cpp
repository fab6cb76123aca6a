/*
 * Keeps the label's text colour in its palette and its size in its font, repainting after each
 * change.
 */
#include "controls/color_static.h"

#include <algorithm>

namespace keyvane {

ColorStatic::ColorStatic(QWidget* parent, int controlId) : QLabel(parent), controlId_(controlId) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Puts the default, white, into the palette, so label and field agree from the start.
    SetTextColour(textColour_);
}

void ColorStatic::SetTextColour(ColorRef colour) {
    textColour_ = colour;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, FromColorRef(colour));
    setPalette(pal);
    update();
}

void ColorStatic::SetSecondColour(ColorRef colour) {
    secondColour_ = colour;
    update();
}

void ColorStatic::SetFontHeight(int pixels) {
    QFont f = font();
    // QFont refuses pixel sizes below 1, so 0 becomes 1.
    f.setPixelSize(std::clamp(pixels, 1, 200));
    setFont(f);
    update();
}

}  // namespace keyvane
