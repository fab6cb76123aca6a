// Renders the main window's skin with every button placed, as the main window will show it, to
// main_skin.png in the build folder, and checks that the buttons line up with the background.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/base_dialog.h"
#include "controls/bitmap_slider.h"
#include "controls/color_static.h"
#include "controls/png_button.h"
#include "controls/skin_image_set.h"
#include "controls/skin_placement.h"
#include "model/skin_layout.h"
#include "platform/ini_file.h"

namespace keyvane {
namespace {

// The layout file and the bitmaps named below are read from this folder's Skins directory, so the
// test runs against the real skin files and not a fixture.
const std::filesystem::path kProgram = KEYVANE_PROGRAM_DIR;

TEST(MainSkinScreenshotTest, RendersTheMainWindow) {
    const auto layoutFile = kProgram / "Skins/Main.ini";
    CBaseDialog dialog(102, nullptr, layoutFile, kProgram / "Skins");
    ASSERT_TRUE(dialog.SetupSkin());
    SkinImageSet main;
    main.Load(kProgram, state_files::kMain, dialog.size());
    const CIniFile& layout = dialog.layout();
    std::vector<std::unique_ptr<CPngButton>> buttons;
    for (const std::string& key : IniKeyNames(layoutFile, "BUTTONINFO")) {
        if (key.rfind("CONTROL_", 0) == 0 && key != "CONTROL_OK" && key != "CONTROL_CANCEL" &&
            key != "CONTROL_HELP" && key != "CONTROL_CLOSE" && key != "CONTROL_MINIMIZE" &&
            key != "CONTROL_MENU") {
            continue;  // lighting panel controls are not image buttons
        }
        if (key == "LEFT_ARROW" || key == "RIGHT_ARROW") continue;
        auto button = std::make_unique<CPngButton>(&dialog);
        PlaceImageButton(button.get(), layout, "BUTTONINFO", key, main.slot(kSlotNormal),
                         main.slot(kSlotHover), main.slot(kSlotPressed), main.slot(kSlotDisabled),
                         main.slot(kSlotPressed));
        button->setObjectName(QString::fromStdString(key));
        buttons.push_back(std::move(button));
    }
    auto find = [&](const char* name) { return dialog.findChild<CPngButton*>(QString::fromLatin1(name)); };
    // Captions as the language file gives them, in the screens' caption style.
    const std::pair<const char*, const char*> captions[] = {
        {"FUNC_PROFILE1", "Profile 1"},       {"FUNC_PROFILE2", "Profile 2"}, {"FUNC_PROFILE3", "Profile 3"},
        {"FUNC_PROFILES", "Default profile"}, {"FUNC_MACRO", "Macros"},       {"FUNC_SWITCH", "Colour mode"},
        {"FUNC_DEFAULT", "Defaults"},         {"CONTROL2_APPLY", "Apply"},    {"CONTROL_OK", "OK"},
        {"CONTROL_CANCEL", "Cancel"}};
    for (const auto& [name, caption] : captions) {
        CPngButton* button = find(name);
        ASSERT_TRUE(button) << name;
        button->setText(QString::fromLatin1(caption));
        button->SetCaptionStyle(true, 9, QStringLiteral("DejaVu Sans"), 0xFFFFFF, 0x0082FF, 0x000000,
                                0x7F7F7F, 0xFFFFFF, 37);
    }
    find("FUNC_PROFILE1")->setDown(true);
    find("FUNC_REPORT4")->setDown(true);
    find("LOCK_NUM")->setDown(true);
    find("FLIP_0")->setEnabled(false);
    find("VORLIK_VER")->setEnabled(false);
    find("CONTROL2_APPLY")->setEnabled(false);
    find("KEY_01E")->SetChecked(true);  // an assigned key shows its pressed look
    find("FUNC_G3")->SetChecked(true);

    // The lighting panel, placed from the same layout.
    auto label = [&](const char* key, const char* text) {
        auto* l = new ColorStatic(&dialog);
        l->setText(QString::fromLatin1(text));
        l->SetTextColour(0xE4E4E4);
        PlaceControl(l, layout, "BUTTONINFO", key);
    };
    label("CONTROL_DengStatic", "Key lighting");
    label("CONTROL_LightStatic", "Brightness");
    label("CONTROL_SpeedStatic", "Speed");
    label("CONTROL_BLFXStatic", "Direction");
    label("CONTROL_USERysStatic", "User mode");
    label("CONTROL_USERgjStatic", "Tool");
    label("CONTROL_USERjsStatic", "All keys");
    label("CONTROL_UsbStatic", "Report rate");
    auto* effect = new QComboBox(&dialog);
    effect->addItem(QStringLiteral("Wave"));
    PlaceControl(effect, layout, "BUTTONINFO", "CONTROL_XGcombox");
    auto* mode = new QComboBox(&dialog);
    mode->addItem(QStringLiteral("USER_MODE1"));
    PlaceControl(mode, layout, "BUTTONINFO", "CONTROL_umCombo");
    for (const auto& [key, level] :
         {std::pair{"CONTROL_LightSlider", 19}, std::pair{"CONTROL_SpeedSlider", 6}}) {
        auto* slider = new CBitmapSlider(&dialog);
        PlaceControl(slider, layout, "BUTTONINFO", key);
        slider->SetPictureBitmap(
            QPixmap(QString::fromStdString((kProgram / "Skins" / SliderBitmapName(level)).string())));
    }
    const std::pair<const char*, const char*> pictures[] = {
        {"CONTROL_DengStaPic", "dengdown.bmp"},   {"CONTROL_BLFXLStaPic", "leftdown.bmp"},
        {"CONTROL_BLFXRStaPic", "rightup.bmp"},   {"CONTROL_USERgjStaPic1", "user1down.bmp"},
        {"CONTROL_USERgjStaPic2", "user2up.bmp"}, {"CONTROL_USERysButton", "sjsup.bmp"},
        {"CONTROL_USERjsButton", "jsup.bmp"},     {"CONTROL_JDTStatic", "jdt4.bmp"}};
    for (const auto& [key, file] : pictures) {
        auto* picture = new QLabel(&dialog);
        picture->setPixmap(QPixmap(QString::fromStdString((kProgram / "Skins" / file).string())));
        PlaceControl(picture, layout, "BUTTONINFO", key);
    }

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Hover one key, as the pointer would.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(find("KEY_022"), &enter);
    const QImage shot = dialog.grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(KEYVANE_TEST_OUTPUT_DIR "/main_skin.png")));

    // A button in its normal look shows exactly the background beneath it (JPEG aside).
    CPngButton* escape = find("KEY_001");
    const QImage background = dialog.backgroundPicture().toImage();
    const QPoint probe = escape->geometry().center();
    const QColor onButton = shot.pixelColor(probe), beneath = background.pixelColor(probe);
    EXPECT_NEAR(onButton.red(), beneath.red(), 24);
    EXPECT_NEAR(onButton.green(), beneath.green(), 24);
    EXPECT_NEAR(onButton.blue(), beneath.blue(), 24);

    // No empty box where the panel may hide a list, nor at the version field's place: the panel
    // or the footer as beside them.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    };
    for (const auto& [key, besideX] : {std::pair{"CONTROL_XGcombox", 490}, std::pair{"CONTROL_umCombo", 795}}) {
        const Placement at = ReadPlacement(layout, "BUTTONINFO", key);
        const QPoint inside(at.x + 20, at.y + at.h / 2), beside(besideX, at.y + at.h / 2);
        EXPECT_TRUE(near(background.pixelColor(inside), background.pixelColor(beside))) << key;
    }
    const QRect version = find("VORLIK_VER")->geometry();
    EXPECT_TRUE(near(shot.pixelColor(version.center()), shot.pixelColor(version.left() - 30, version.center().y())));
    dialog.reject();
}

}  // namespace
}  // namespace keyvane
