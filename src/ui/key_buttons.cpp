/*
 * Turns the looks KeyButtonLooksOf works out for a list of control ids into widget state. The
 * public methods differ in the ids they ask for and in whether they pass captions; show alone
 * touches the buttons. Colour mode is read inside show, so a change of mode appears at the next
 * redraw.
 */
#include "ui/key_buttons.h"

#include "controls/png_button.h"
#include "device/device_state.h"
#include "device/key_button_looks.h"
#include "model/edit_state.h"
#include "model/entry_edits.h"
#include "model/key_button_map.h"
#include "model/lang_text.h"

namespace keyvane {

namespace {

std::vector<int> GButtons() { return {GButtonControlIds.begin(), GButtonControlIds.end()}; }

std::vector<int> GAndKeyButtons() {
    std::vector<int> ids = GButtons();
    for (const KeyButton& key : KeyButtonMap) ids.push_back(key.controlId);
    return ids;
}

}  // namespace

// Ids without a button are skipped. Looks made without a KeyCaptions must come with withCaptions
// false, or their caption field would replace the tooltip.
void KeyButtonView::show(const std::vector<KeyButtonLook>& looks, bool withCaptions) const {
    const bool colourMode = Edits().colourMode == 1;
    for (const KeyButtonLook& look : looks) {
        CPngButton* button = button_(look.controlId);
        if (!button) continue;
        button->SetChecked(look.assigned);
        button->SetAlternate(colourOff_, colourOn_, colourMode, look.colourFlag ? 1 : 0);
        if (withCaptions) button->SetToolTipText(QString::fromStdString(look.caption));
    }
}

void KeyButtonView::RefreshGButtons() const {
    const KeyCaptions captions(CurrentLanguageIndex());
    show(KeyButtonLooksOf(GButtons(), &captions), true);
}

void KeyButtonView::RefreshKeyCaptions(int language) const {
    // Only a negative index means the language in force: -1 is replaced, while 0 is a real index
    // and is kept.
    const KeyCaptions captions(language < 0 ? CurrentLanguageIndex() : language);
    show(KeyButtonLooksOf(GAndKeyButtons(), &captions), true);
}

void KeyButtonView::CaptionResetKey(int slot) const {
    const int bank = CurrentGBank();
    for (int id : GAndKeyButtons()) {
        // The first button whose entry has the slot is redrawn and ends the search; if none has
        // it, nothing changes.
        if (const auto place = EntryOfButton(id, bank); place && place->slot == slot) {
            const KeyCaptions captions(CurrentLanguageIndex());
            show(KeyButtonLooksOf({id}, &captions, true), true);
            return;
        }
    }
}

void KeyButtonView::CaptionAllDefault() const {
    const KeyCaptions captions(CurrentLanguageIndex());
    show(KeyButtonLooksOf(GAndKeyButtons(), &captions, true), true);
}

void KeyButtonView::RedrawButton(int controlId) const { show(KeyButtonLooksOf({controlId}), false); }

void KeyButtonView::RedrawKeyButtons() const { show(KeyButtonLooksOf(GAndKeyButtons()), false); }

}  // namespace keyvane
