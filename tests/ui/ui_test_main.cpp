// One QApplication for every screen test, on the offscreen platform.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <QApplication>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // What the window records for scripts (key editor requests, Apply results) goes to a file
    // the tests read.
    const bool ownLog = !getenv("KEYVANE_AUTOMATION_LOG");
    const std::string log = "/tmp/keyvane-ui-tests-" + std::to_string(getpid()) + ".log";
    if (ownLog) setenv("KEYVANE_AUTOMATION_LOG", log.c_str(), 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (ownLog) unlink(log.c_str());
    return result;
}
