/*
 * Turns layout entries into widget geometry and, for image buttons, into the offset at which a
 * button cuts its region from a whole-window picture. Each function looks its entry up through
 * ReadPlacement and does nothing for a null control.
 */
#include "controls/skin_placement.h"

#include "controls/skin_image_set.h"

namespace keyvane {

void PlaceImageButton(CPngButton* button, const CIniFile& layout, std::string_view section,
                      std::string_view key, const QPixmap* normal, const QPixmap* hover,
                      const QPixmap* pressed, const QPixmap* disabled, const QPixmap* checked) {
    if (!button) return;
    const Placement place = ReadPlacement(layout, section, key);
    button->setGeometry(place.x, place.y, place.w, place.h);
    // Using the button's own position as the offset makes its cut-out line up with the same spot
    // of the window picture.
    button->SetPictures(place.x, place.y, normal, hover, pressed, disabled, checked);
    // This step only disables and hides. If a later layout gives the button a real place, showing
    // and enabling it again is left to the caller.
    if (place.unused()) {
        button->setEnabled(false);
        button->hide();
    }
}

void PlaceImageButton(CPngButton* button, const CIniFile& layout, std::string_view section,
                      std::string_view key, const SkinImageSet& set) {
    // An empty slot arrives as nullptr. Slots of a set that is prepared but not yet rendered are
    // passed on as well, since slot() does not wait for decoding.
    PlaceImageButton(button, layout, section, key, set.slot(kSlotNormal), set.slot(kSlotHover),
                     set.slot(kSlotPressed), set.slot(kSlotDisabled), set.slot(kSlotChecked));
}

void PlaceControl(QWidget* control, const CIniFile& layout, std::string_view section, std::string_view key) {
    if (!control) return;
    const Placement place = ReadPlacement(layout, section, key);
    control->setGeometry(place.x, place.y, place.w, place.h);
}

void MoveControlTo(QWidget* control, const CIniFile& layout, std::string_view section, std::string_view key) {
    if (!control) return;
    const Placement place = ReadPlacement(layout, section, key);
    control->move(place.x, place.y);
    control->update();
}

void PlaceArrowButton(CPngButton* button, const CIniFile& layout, std::string_view section,
                      std::string_view key, std::string_view pictureSection, std::string_view pictureKey,
                      const QPixmap* picture) {
    if (!button) return;
    const Placement place = ReadPlacement(layout, section, key);
    button->setGeometry(place.x, place.y, place.w, place.h);
    // Only the position of this second entry counts; its size is ignored, and the button keeps the
    // size from the first.
    const Placement source = ReadPlacement(layout, pictureSection, pictureKey);
    button->SetPictures(source.x, source.y, picture, picture, picture, picture, picture);
}

}  // namespace keyvane
