#pragma once
// The key buttons and G buttons of the main window as the working configuration shows them:
// each has the assigned look (its checked picture) when its key is reassigned, and its caption as
// tooltip. While key clicks select colours, each shows instead one of the colour pair's two
// pictures: the second when its colour flag is set.
#include <QPixmap>
#include <functional>

#include "model/config_image.h"
#include "model/key_captions.h"
#include "model/key_table.h"

namespace keyvane {

class CPngButton;

class KeyButtonView {
public:
    // button(id) gives the main window's control with that id, or nullptr; colourOff and
    // colourOn are the colour pair's pictures (owned by the window).
    KeyButtonView(std::function<CPngButton*(int)> button, const QPixmap* colourOff, const QPixmap* colourOn)
        : button_(std::move(button)), colourOff_(colourOff), colourOn_(colourOn) {}

    // One button from an entry: look from its kind, tooltip from its caption.
    void CaptionKey(CPngButton* button, KeyCode keyCode, const KeyEntry& entry) const;
    // G button n (0-based).
    void CaptionGKey(CPngButton* button, int n, const KeyEntry& entry) const;

    // Every G button of the bank in force and every key button from the shown profile's block,
    // in language index language (-1: the language in force). Takes workingLock.
    void RefreshKeyCaptions(int language = -1) const;
    // The same after the composite dialog's Apply.
    void RefreshAfterApply() const { RefreshKeyCaptions(); }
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

    // The profile block the buttons show: the keyboard's active profile, block 0 before one
    // was read.
    static int ShownProfile();

private:
    void captionKey(const KeyCaptions& captions, CPngButton* button, KeyCode keyCode, const KeyEntry& entry) const;
    void captionGKey(const KeyCaptions& captions, CPngButton* button, int n, const KeyEntry& entry) const;
    void refreshGButtons(const KeyCaptions& captions) const;
    // Sets the look of the button at colour-flag position flagPosition from entry.
    void ShowLook(CPngButton* button, const KeyEntry& entry, int flagPosition) const;

    std::function<CPngButton*(int)> button_;
    const QPixmap* colourOff_;
    const QPixmap* colourOn_;
};

}  // namespace keyvane
