#pragma once
// The main window with the desktop's handler for pages and files replaced by a recorder: what
// the frame around the keyboard (links, help, tray, language, placement) would open is kept in
// `opened` instead of reaching the desktop.
#include <QUrl>
#include <vector>

#include "app/external_open.h"
#include "controls/png_button.h"
#include "main_window_fixture.h"

namespace keyvane::test {

class MainWindowShellTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetExternalOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        SetExternalOpener(nullptr);
        MainWindowTest::TearDown();
    }
    CPngButton* button(int id) const { return qobject_cast<CPngButton*>(dlg->Control(id)); }
    std::vector<QUrl> opened;
};

}  // namespace keyvane::test
