#include "controls/stay_above_owner.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace keyvane {
namespace {

// Watches the owner for the dialog; a child of the dialog, so it goes with it.
class OwnerWatch : public QObject {
public:
    OwnerWatch(QDialog* dialog, QWidget* owner) : QObject(dialog), dialog_(dialog), owner_(owner) {
        setObjectName(QStringLiteral("keyvane-owner-watch"));
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owner_ && event->type() == QEvent::WindowActivate && dialog_ && dialog_->isVisible() &&
            dialog_->isModal()) {
            // After the owner's activation has run its course: the window manager raised it.
            QTimer::singleShot(0, dialog_, [dialog = dialog_] {
                if (!dialog || !dialog->isVisible()) return;
                dialog->raise();
                dialog->activateWindow();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> dialog_;
    QPointer<QWidget> owner_;
};

}  // namespace

void KeepAboveOwner(QDialog* dialog) {
    QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner || dialog->windowModality() == Qt::NonModal) return;
    if (QWindow* own = dialog->windowHandle(); own && owner->windowHandle())
        own->setTransientParent(owner->windowHandle());
    if (!dialog->findChild<OwnerWatch*>(QStringLiteral("keyvane-owner-watch"), Qt::FindDirectChildrenOnly))
        new OwnerWatch(dialog, owner);
}

}  // namespace keyvane
