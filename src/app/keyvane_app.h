#pragma once
// CKeyvaneApp: the life of the process. It resolves the program's paths, enforces the single
// instance ("/Kill", "/Start", "/Update"), starts the companion daemon, runs the main dialog and
// its start sequence, and ends the process when the dialog ends. A failure of the start sequence
// ends the process at once with exit code 0 and no message.
#include <QApplication>
#include <memory>
#include <optional>

#include "platform/single_instance.h"

namespace keyvane {

class AppProfileSwitching;
class CKeyvaneDlg;

class CKeyvaneApp {
public:
    CKeyvaneApp(int& argc, char** argv);
    ~CKeyvaneApp();
    // Runs the program; returns the process's exit code.
    int run();

private:
    bool startSequence();
    void serveInstanceRequests(int listenFd);
    void startDaemon();

    // Made once this process is the instance: "/Kill" and a hand-off to the running instance
    // need no display, and a terminal without one must still be able to send them.
    int& argc_;
    char** argv_;
    std::optional<QApplication> qapp_;
    SingleInstance instance_;
    std::unique_ptr<CKeyvaneDlg> dialog_;
    AppProfileSwitching* appSwitching_ = nullptr;  // a child of the dialog
    bool suppressAutoShow_ = false;
    bool kill_ = false;
    bool update_ = false;  // "/Update": open the firmware update dialog
};

}  // namespace keyvane
