/*
 * Loads skin bitmaps into a map on first request and picks a slider's channel bitmap by scaling
 * its position to the last picture's index.
 */
#include "ui/lighting_pictures.h"

#include <algorithm>
#include <cmath>

#include "model/skin_layout.h"

namespace keyvane {

const QPixmap* LightingPictures::Get(std::string_view name) {
    auto it = pictures_.find(name);
    if (it == pictures_.end()) {
        const QString file = QString::fromStdString((folder_ / std::string(name)).string());
        it = pictures_.emplace(std::string(name), QPixmap(file)).first;
    }
    return &it->second;
}

const QPixmap* LightingPictures::Channel(int position, int maximum) {
    const int last = kSliderBitmapCount - 1;
    // With 25 as the last index, position 3 of 10 gives 7.5, which rounds to 8; a maximum of zero
    // or less picks picture 0 and avoids the division.
    const int n = maximum > 0 ? static_cast<int>(std::lround(double(last) * position / maximum)) : 0;
    return Get(SliderBitmapName(std::clamp(n, 0, last)));
}

void ShowTwoStatePicture(CPngButton* button, const QPixmap* up, const QPixmap* down, bool on) {
    if (!button) return;
    const QPixmap* shown = on ? down : up;
    button->SetOffset(1, 1);
    button->SetPicturesOnly(shown, shown, down, shown, shown);
}

}  // namespace keyvane
