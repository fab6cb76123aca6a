#pragma once
// Applying one "BUTTONINFO" entry of a layout file to a control. Each reader reads, parses and
// applies in one step, with no caching: a screen that changes its layout calls it again.
#include <QPixmap>
#include <QWidget>
#include <string_view>

#include "controls/png_button.h"
#include "model/skin_layout.h"

namespace keyvane {

class SkinImageSet;

// Moves and sizes the button, gives it the five pictures with the placement's (x, y) as image
// offset, and redraws it. A placement at (1, 1) disables and hides the button.
void PlaceImageButton(CPngButton* button, const CIniFile& layout, std::string_view section,
                      std::string_view key, const QPixmap* normal, const QPixmap* hover,
                      const QPixmap* pressed, const QPixmap* disabled, const QPixmap* checked);
// The same with the set's five slots.
void PlaceImageButton(CPngButton* button, const CIniFile& layout, std::string_view section,
                      std::string_view key, const SkinImageSet& set);
// Moves and sizes a control (texts, pictures, sliders, lists) without the hiding rule.
void PlaceControl(QWidget* control, const CIniFile& layout, std::string_view section, std::string_view key);
// Moves a control, keeping its size.
void MoveControlTo(QWidget* control, const CIniFile& layout, std::string_view section, std::string_view key);
// Moves and sizes the button from the first entry and gives it one picture in all five slots
// with the image offset of the second entry.
void PlaceArrowButton(CPngButton* button, const CIniFile& layout, std::string_view section,
                      std::string_view key, std::string_view pictureSection, std::string_view pictureKey,
                      const QPixmap* picture);

}  // namespace keyvane
