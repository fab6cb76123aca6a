#include "app/main_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "controls/base_dialog.h"
#include "ui/control_ids/main.h"

namespace keyvane {

MainKeyFilter::MainKeyFilter(CBaseDialog* window, std::function<void()> onHelp)
    : QObject(window), window_(window), onHelp_(std::move(onHelp)) {
    // Application-wide: a key goes to the focused control first, and the dialog sees it only
    // when that control passes it on.
    qApp->installEventFilter(this);
}

bool MainKeyFilter::belongsToWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == window_;
}

bool MainKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !belongsToWindow(watched))
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The list may not exist (yet); it is looked up when the key comes.
            const QWidget* list = window_->Control(main_ids::kEffectList);
            const QWidget* focus = QApplication::focusWidget();
            return list && focus && (focus == list || list->isAncestorOf(focus));
        }
        case Qt::Key_F1:
            if (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat() && onHelp_) onHelp_();
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace keyvane
