#pragma once
// The key buttons and G buttons of the main window as the working configuration shows them
// (device/key_button_looks.h): each has the assigned look (its checked picture) when its key is
// reassigned, and its caption as tooltip. While key clicks select colours, each shows instead one
// of the colour pair's two pictures: the second when its colour flag is set.
#include <QPixmap>
#include <functional>
#include <vector>

namespace keyvane {

class CPngButton;
struct KeyButtonLook;

class KeyButtonView {
public:
    // button(id) gives the main window's control with that id, or nullptr; colourOff and
    // colourOn are the colour pair's pictures (owned by the window).
    KeyButtonView(std::function<CPngButton*(int)> button, const QPixmap* colourOff, const QPixmap* colourOn)
        : button_(std::move(button)), colourOff_(colourOff), colourOn_(colourOn) {}

    // Every G button of the bank in force and every key button from the shown profile's block,
    // in language index language (-1: the language in force).
    void RefreshKeyCaptions(int language = -1) const;
    // Only the nine G buttons (the G bank changed).
    void RefreshGButtons() const;
    // Shows the key of slot as unassigned, when a G button of the bank in force or a key button
    // has it.
    void CaptionResetKey(int slot) const;
    // Every G button of the bank in force and every key button shown unassigned.
    void CaptionAllDefault() const;
    // Looks only: the assigned look, or the colour flags while colour selection is on.
    void RedrawKeyButtons() const;
    // The look of one key or G button (or the macro button's G key) after its flag changed.
    void RedrawButton(int controlId) const;

private:
    void show(const std::vector<KeyButtonLook>& looks, bool withCaptions) const;

    std::function<CPngButton*(int)> button_;
    const QPixmap* colourOff_;
    const QPixmap* colourOn_;
};

}  // namespace keyvane
