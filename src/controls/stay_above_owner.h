#pragma once
// A modal dialog stays above the window it blocks, on every desktop: its native window names the
// owner's as its transient parent (set again at each showing, since the owner's native window may
// have been made anew), and when the owner is activated (clicked) while the dialog is open, the
// dialog is raised and activated again. Some window managers and compositors raise a clicked
// window over its transient dialogs; the user would then face a window that ignores every click,
// with the dialog hidden behind it.
class QDialog;

namespace keyvane {

// Called when dialog shows; nothing for a dialog without an owner or one that is not modal.
void KeepAboveOwner(QDialog* dialog);

}  // namespace keyvane
