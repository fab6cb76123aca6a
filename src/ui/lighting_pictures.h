#pragma once
// The lighting panel's bitmaps, read from the skin folder on first use (a window that stays in
// the tray never decodes them), and the two-state picture buttons made from them: a released and
// a pressed bitmap, the pressed one shown while the button is down or its state is on.
#include <QPixmap>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "controls/png_button.h"

namespace keyvane {

class LightingPictures {
public:
    explicit LightingPictures(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The bitmap of that file name; an empty picture when the file is missing. The address stays
    // valid for the life of this object.
    const QPixmap* Get(std::string_view name);
    // The slider channel picture of a position within 0..maximum: "0.bmp" to "25.bmp".
    const QPixmap* Channel(int position, int maximum);

private:
    std::filesystem::path folder_;
    std::map<std::string, QPixmap, std::less<>> pictures_;
};

// Shows up (state off) or down (state on) in every picture slot of the button, down while
// pressed, without the image offset of the whole-window pictures.
void ShowTwoStatePicture(CPngButton* button, const QPixmap* up, const QPixmap* down, bool on);

}  // namespace keyvane
