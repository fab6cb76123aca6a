// What the desktop offers the application profiles dialog: which watcher follows the window in
// front (or why none does), and picking a window, by a click on X11, elsewhere from the windows
// the watcher has seen.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSocketNotifier>

#include "ui/automation_log.h"
#include "controls/png_button.h"
#include "model/lang_text.h"
#include "model/text_format.h"
#include "platform/x11/x11_window_picker.h"
#include "ui/app_profiles_dlg.h"
#include "ui/control_ids/app_profiles.h"

namespace keyvane {

using namespace app_profiles_ids;

namespace {

// A title longer than this is cut in the menu of the windows seen.
constexpr int kMenuTitleLength = 60;

QString Format(std::string_view key, int lang, const std::string& text) {
    return QString::fromStdString(FormatTextWithString(LangText(key, lang), text));
}

const char* WatcherKey(FocusWatchKind kind) {
    switch (kind) {
        case FocusWatchKind::X11: return "APPS_WATCH_X11";
        case FocusWatchKind::Wlroots: return "APPS_WATCH_WLR";
        case FocusWatchKind::KWinScript: return "APPS_WATCH_KWIN";
        case FocusWatchKind::ShellExtension: return "APPS_WATCH_SHELL";
        case FocusWatchKind::None: break;
    }
    return nullptr;
}

const char* ReasonKey(FocusWatchFailure failure) {
    switch (failure) {
        case FocusWatchFailure::NoX11Support: return "APPS_WATCH_NONE_NO_X11";
        case FocusWatchFailure::NoXDisplay: return "APPS_WATCH_NONE_NO_DISPLAY";
        case FocusWatchFailure::XDisplayUnreachable: return "APPS_WATCH_NONE_X_UNREACHABLE";
        case FocusWatchFailure::XDisplayNoScreen: return "APPS_WATCH_NONE_NO_SCREEN";
        case FocusWatchFailure::NoWaylandSupport: return "APPS_WATCH_NONE_NO_WAYLAND";
        case FocusWatchFailure::NoWaylandDisplay: return "APPS_WATCH_NONE_NO_WAYLAND_DISPLAY";
        case FocusWatchFailure::WaylandUnreachable: return "APPS_WATCH_NONE_WAYLAND_UNREACHABLE";
        case FocusWatchFailure::CompositorSilent: return "APPS_WATCH_NONE_COMPOSITOR_SILENT";
        case FocusWatchFailure::NoWindowList: return "APPS_WATCH_NONE_NO_WINDOW_LIST";
        case FocusWatchFailure::PointerHeld:  // a pick's, not a watcher's
        case FocusWatchFailure::None: break;
    }
    return nullptr;
}

// The language's text, and the display's name after it in brackets: a name reads the same in
// every language, and brackets need no grammar.
std::string WithDisplay(const char* key, int lang, const std::string& display) {
    const std::string text = LangText(key, lang);
    return display.empty() ? text : text + " (" + display + ")";
}

}  // namespace

void CAppProfilesDlg::showWatchNote() {
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const bool gnome = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    const FocusWatch watch = desktop_.watch ? desktop_.watch() : FocusWatch{};
    QStringList lines;
    // GNOME on Wayland tells no program which window is in front; only a shell extension could.
    if (wayland && gnome) lines << QString::fromStdString(LangText("APPS_WATCH_GNOME", lang_));
    if (const char* key = WatcherKey(watch.source.kind)) {
        lines << Format("APPS_WATCH_ACTIVE", lang_, WithDisplay(key, lang_, watch.source.display));
        if (watch.source.waiting) lines << QString::fromStdString(LangText("APPS_WATCH_WAITING", lang_));
        if (wayland && !gnome && watch.source.kind == FocusWatchKind::X11)
            lines << QString::fromStdString(LangText("APPS_WATCH_XWAYLAND_ONLY", lang_));
    } else {
        // Why the compositor's window list could not be had (on GNOME the line above says it),
        // then why the X server could not.
        std::string why;
        const auto add = [&](const FocusWatchProblem& problem) {
            if (const char* reason = ReasonKey(problem.failure))
                why += (why.empty() ? "" : "; ") + WithDisplay(reason, lang_, problem.display);
        };
        if (!gnome) add(watch.wayland);
        add(watch.x11);
        lines << Format("APPS_WATCH_NONE", lang_, why);
    }
    watchNote_->setText(lines.join(QLatin1Char(' ')));
}

void CAppProfilesDlg::showPickNote() {
    if (!pickedText_.isEmpty()) {
        // A long title is cut to the line; the whole of it shows in the tooltip.
        const QString picked = Format("APPS_PICKED", lang_, pickedText_.toStdString());
        pickNote_->setToolTip(picked);
        pickNote_->setText(pickNote_->fontMetrics().elidedText(picked, Qt::ElideRight, pickNote_->contentsRect().width()));
        return;
    }
    pickNote_->setToolTip(QString());
    const char* key = pickNoteKey_ ? pickNoteKey_ : desktop_.canPick ? "APPS_PICK_HINT_CLICK" : "APPS_PICK_HINT_LIST";
    pickNote_->setText(QString::fromStdString(LangText(key, lang_)));
}

void CAppProfilesDlg::OnPick() {
    if (picking()) return;
    pickedText_.clear();
    if (desktop_.canPick) {
        if (startX11Pick()) return;
        // The pointer cannot be had (another program holds it): the windows seen instead.
        pickNoteKey_ = "APPS_PICK_UNAVAILABLE";
        showPickNote();
    }
    showSeenMenu();
}

bool CAppProfilesDlg::startX11Pick() {
#ifdef KEYVANE_HAS_X11_PICKER
    FocusWatchProblem why;
    picker_ = StartX11WindowPick(nullptr, &why);
    if (!picker_) {
        AutomationLog("window pick unavailable: " + Describe(why));
        return false;
    }
    pickNotifier_ = new QSocketNotifier(picker_->fd(), QSocketNotifier::Read, this);
    auto serve = [this] {
        if (!picker_) return;
        const X11WindowPicker::State state = picker_->dispatch();
        if (state == X11WindowPicker::State::Picking) return;
        const FocusedWindow window = picker_->picked();
        endX11Pick();
        if (state == X11WindowPicker::State::Picked) {
            AutomationLog("window picked \"" + window.appId + "\" \"" + window.title + "\"");
            takeWindow(window);
        } else {
            AutomationLog("window pick cancelled");
            pickNoteKey_ = "APPS_PICK_CANCELLED";
            showPickNote();
        }
    };
    connect(pickNotifier_, &QSocketNotifier::activated, this, serve);
    pickNoteKey_ = "APPS_PICK_CLICK";
    showPickNote();
    AutomationLog("window pick started");
    button(kPick)->setEnabled(false);
    // What came in with the grab's answer is waiting already.
    serve();
    return true;
#else
    return false;
#endif
}

void CAppProfilesDlg::endX11Pick() {
    // The pick ends from the notifier's own signal: it goes once that has returned.
    if (pickNotifier_) {
        pickNotifier_->setEnabled(false);
        pickNotifier_->deleteLater();
        pickNotifier_ = nullptr;
    }
    picker_.reset();
    button(kPick)->setEnabled(true);
}

void CAppProfilesDlg::showSeenMenu() {
    seenMenu_->clear();
    const std::vector<FocusedWindow> windows = desktop_.seenWindows ? desktop_.seenWindows() : std::vector<FocusedWindow>{};
    for (const FocusedWindow& w : windows) {
        QString title = QString::fromStdString(w.title);
        if (title.size() > kMenuTitleLength) title = title.left(kMenuTitleLength - 1) + QChar(0x2026);
        const QString app = QString::fromStdString(w.appId.empty() ? w.instance : w.appId);
        const QString text = title.isEmpty() ? app : app.isEmpty() ? title : app + QStringLiteral(" \u2014 ") + title;
        connect(seenMenu_->addAction(text), &QAction::triggered, this, [this, w] { takeWindow(w); });
    }
    if (windows.empty()) seenMenu_->addAction(QString::fromStdString(LangText("APPS_SEEN_NONE", lang_)))->setEnabled(false);
    CPngButton* pick = button(kPick);
    seenMenu_->popup(pick->mapToGlobal(QPoint(0, pick->height())));
}

void CAppProfilesDlg::takeWindow(const FocusedWindow& window) {
    const std::string app = window.appId.empty() ? window.instance : window.appId;
    // A window that names no application can still be told by its title.
    if (!app.empty()) appEdit_->setText(QString::fromStdString(app));
    else titleEdit_->setText(QString::fromStdString(window.title));
    // Brackets, not quotation marks: the languages quote differently.
    std::string picked = app;
    if (!window.title.empty()) picked = app.empty() ? window.title : app + " (" + window.title + ")";
    pickedText_ = QString::fromStdString(picked);
    if (pickedText_.isEmpty()) {
        pickNoteKey_ = "APPS_PICKED_NOTHING";
    }
    showPickNote();
    appEdit_->setFocus();
}

}  // namespace keyvane
