#pragma once
// Where a dialog opened from a button goes: beside the button, on the side where it fits on the
// button's screen, or centred on the screen.
namespace keyvane {

struct PlaceRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct PlacePoint {
    int x = 0, y = 0;
    bool operator==(const PlacePoint&) const = default;
};

// The top-left corner for a dialog of width x height beside button (both in the coordinates of
// screen): below and right of the button when it fits there, above it when only that fits, to
// its left when the right side is too narrow; below-right when nothing fits. The dialog is then
// moved as little as needed to lie on the screen whole.
PlacePoint PlaceBesideButton(const PlaceRect& screen, const PlaceRect& button, int width, int height);

// The top-left corner that centres a dialog of width x height on screen.
PlacePoint CentreOnScreen(const PlaceRect& screen, int width, int height);

}  // namespace keyvane
