#include "app/keyvane_app.h"

#include <strings.h>

#include <cstdlib>
#include <cstdio>

#include <QProcess>
#include <QSocketNotifier>
#include <QString>

#include "app/app_profile_switching.h"
#include "ui/automation_log.h"
#include "app/dbus_service.h"
#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "device/apply_config.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/upload.h"
#include "device/usbgate_binding.h"
#include "model/working_config.h"
#include "model/lang_text.h"
#include "platform/display_platform.h"
#include "platform/keyboard_lock.h"
#include "platform/paths.h"
#include "platform/ui_bridge.h"
#include "platform/window_messages.h"

namespace keyvane {

namespace {
constexpr const char* kInstanceName = "QM72T30B";
}

CKeyvaneApp::CKeyvaneApp(int& argc, char** argv)
    : argc_(argc), argv_(argv), instance_(RuntimeFolder(), kInstanceName) {
    for (int i = 1; i < argc; ++i) {
        if (strcasecmp(argv[i], "/Kill") == 0) kill_ = true;
        if (strcasecmp(argv[i], "/Start") == 0) suppressAutoShow_ = true;
        if (strcasecmp(argv[i], "/Update") == 0) update_ = true;
    }
}

CKeyvaneApp::~CKeyvaneApp() {
    SetUi(nullptr);
    dialog_.reset();
}

int CKeyvaneApp::run() {
    // "/Kill" asks the running instance to exit; this process ends either way.
    if (kill_) {
        SingleInstance other(RuntimeFolder(), kInstanceName);
        if (!other.acquire() && other.anotherRuns()) other.notify({MSG_KILL, CODE_KILL});
        return 0;
    }
    if (!instance_.acquire()) {
        // Another instance runs: it opens the firmware update dialog for "/Update", otherwise
        // it shows its window (or says that no keyboard is there).
        if (instance_.anotherRuns()) {
            instance_.notify(update_ ? InstanceRequest{MSG_COMMAND, CKeyvaneDlg::CMD_FIRMWARE_UPDATE}
                                     : InstanceRequest{MSG_OPEN, CODE_OPEN});
        }
        return 0;
    }
    // XWayland where a Wayland session has it (see display_platform.h); asked before Qt starts.
    if (const std::string platform = ChooseDisplayPlatform(CurrentDisplaySession()).platform; !platform.empty())
        setenv("QT_QPA_PLATFORM", platform.c_str(), 0);
    // Keyvane draws with the processor alone. Qt's Wayland and X11 plugins would otherwise load
    // the OpenGL driver stack at start (on a machine without a GPU a software renderer: over
    // 50 MB resident for the life of the tray program) though nothing draws with it.
    setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 0);
    setenv("QT_XCB_GL_INTEGRATION", "none", 0);
    qapp_.emplace(argc_, argv_);
    QApplication::setApplicationName("Keyvane");
    QApplication::setQuitOnLastWindowClosed(false);  // the program lives in the tray
    startDaemon();

    dialog_ = std::make_unique<CKeyvaneDlg>();
    SetUi(dialog_->bridge());
    // The profile follows the application in front; its tray item joins the icon when made.
    appSwitching_ = new AppProfileSwitching(*dialog_);
    dialog_->onTrayCreated = [this](CTrayIcon& tray) { appSwitching_->attachTray(tray); };
    if (!startSequence()) {
        // Whatever the sequence had started (the device link, a connection thread) ends first.
        dialog_->ShutdownSequence();
        return 0;
    }

    serveInstanceRequests(instance_.listen());
    // Desktop shortcuts and scripts reach the program on the session bus, where there is one.
    if (DBusService* service = StartDBusService(*dialog_)) appSwitching_->attachBus(*service);
    // The program ends with exit code 0 however the dialog's run ended.
    dialog_->onEnded = [](int) { QApplication::quit(); };
    QApplication::exec();
    instance_.release();
    return 0;
}

bool CKeyvaneApp::startSequence() {
    CKeyvaneDlg& dlg = *dialog_;
    // The skin and the screen, the window hidden; a background or shape that cannot be read ends
    // the process.
    dlg.OnInitHidden();
    Device().activeProfile = kProfileUnknown;
    Device().suppressAutoShow = suppressAutoShow_ ? 1 : 0;

    // Without the HID service library, any of its operations or a working Init, Keyvane cannot
    // do anything: the process ends silently.
    if (BindUsbGate() != BindResult::Bound) return false;
    // Uploads and reads take turns with keyvane-ctl and other instances on the keyboard.
    EnableKeyboardLock({true, [] { std::fputs("keyvane: waiting for another program to finish with the keyboard\n", stderr); }});
    // Apply and Restore write the keyboard through its own upload.
    SetUploader(&KeyboardUploader());
    StartDeviceLink();
    const int count = DeviceCount();
    StartConnectionSequence(count);
    if (count == 0) Device().suppressAutoShow = 1;

    if (MakeDefaultImage() != 1) return false;
    dlg.setWindowTitle(QString::fromStdString(LangText("MAIN_CAPTION", CurrentLanguageIndex())));
    dlg.handleMessage(MSG_LANGUAGE, CODE_LANGUAGE, CurrentLanguageIndex());
    Ui().postMessage(MSG_INIT, CODE_INIT, 0);
    // "/Update" opens the firmware update dialog once the window is ready, after MSG_INIT.
    if (update_) Ui().postMessage(MSG_COMMAND, CKeyvaneDlg::CMD_FIRMWARE_UPDATE, 0);
    return true;
}

void CKeyvaneApp::serveInstanceRequests(int listenFd) {
    if (listenFd < 0) return;
    auto* notifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, dialog_.get());
    QObject::connect(notifier, &QSocketNotifier::activated, dialog_.get(), [this] {
        instance_.serveOne([this](InstanceRequest r) { return dialog_->handleMessage(r.msg, r.code, 0); });
    });
}

void CKeyvaneApp::startDaemon() {
    // The companion daemon is started hidden on every start; whether it runs is not examined.
    const auto daemon = ProgramFolder() / "KeyWarden";
    QProcess::startDetached(QString::fromStdString(daemon.string()), {});
}

}  // namespace keyvane
