#include "model/dialog_placement.h"

namespace keyvane {

PlacePoint PlaceBesideButton(const PlaceRect& screen, const PlaceRect& button, int width, int height) {
    // Measured from the screen's own origin, so a second screen places the same way.
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    const int l = button.left - screen.left, t = button.top - screen.top;
    const int r = button.right - screen.left, b = button.bottom - screen.top;
    // Wherever it goes, the whole dialog stays on the screen (its top-left corner when it is
    // larger): OK and Cancel are never out of reach.
    auto at = [&](int x, int y) {
        x = x + width > sw ? sw - width : x;
        y = y + height > sh ? sh - height : y;
        return PlacePoint{screen.left + (x < 0 ? 0 : x), screen.top + (y < 0 ? 0 : y)};
    };
    if (sw - r >= width) {
        if (sh - b >= height) return at(r, b);
        if (t >= height) return at(r, t - height);
    }
    if (l < width) return at(r, b);
    if (sh - b >= height) return at(l - width, b);
    if (t >= height) return at(l - width, t - height);
    return at(r, b);
}

PlacePoint CentreOnScreen(const PlaceRect& screen, int width, int height) {
    return {screen.left + (screen.right - screen.left - width) / 2, screen.top + (screen.bottom - screen.top - height) / 2};
}

}  // namespace keyvane
