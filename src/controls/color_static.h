#pragma once
// ColorStatic: a static text in a chosen colour on a transparent background, so that the
// dialog's skin shows through.
#include <QLabel>

#include "controls/color_ref.h"

namespace keyvane {

class ColorStatic : public QLabel {
    Q_OBJECT
  public:
    explicit ColorStatic(QWidget* parent = nullptr, int controlId = 0);

    int controlId() const { return controlId_; }
    void SetTextColour(ColorRef colour);
    void SetSecondColour(ColorRef colour);
    // Recreates the font with the new height in pixels.
    void SetFontHeight(int pixels);

    ColorRef textColour() const { return textColour_; }
    ColorRef secondColour() const { return secondColour_; }

  private:
    int controlId_;
    ColorRef textColour_ = 0xFFFFFF;
    ColorRef secondColour_ = 0;
};

}  // namespace keyvane
