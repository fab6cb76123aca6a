// The main window: a full-size keyboard with nine G keys, Fn and the D strip, the title strip
// with the profile buttons and window buttons, the lighting panel and the footer.
#include <QDir>
#include <QPainter>

#include "keyboard_layout.h"
#include "skin_scene.h"
#include "skins.h"

namespace skingen {
namespace {

using G = MainGeometry;
constexpr int W = G::kWidth;
constexpr int H = G::kHeight;
// 66 + 338 + 12 = 416. The panel then ends at 588 and the footer starts at 596, so a change of the
// plate's height moves both with it, while the window height H is fixed separately.
constexpr int kPanelTop = G::kPlateTop + G::kPlateHeight + 12;
constexpr int kPanelHeight = 172;
constexpr int kFooterTop = kPanelTop + kPanelHeight + 8;

const QRect kPlate(G::kPlateLeft, G::kPlateTop, G::kPlateWidth, G::kPlateHeight);
const QRect kPanel(G::kPlateLeft, kPanelTop, G::kPlateWidth, kPanelHeight);

// Arrow pictures: one sheet of eight cells, up and down arrows in two frames each, for the left
// and the right flip arrow.
constexpr int kArrowCellW = G::kPitch;
// Whole-number division: 42 * 3 / 4 gives 31. BuildScene and ArrowSheet both use these cell sizes
// and the stride of 44, so the offsets and the drawn cells move together.
constexpr int kArrowCellH = G::kPitch * 3 / 4;
constexpr int kArrowStride = kArrowCellW + 2;

// The returned lambda outlives this call, so it holds its own copies of the legend and the G-key
// flag.
auto Keycap(QString legend, bool gKey = false) {
    return [legend, gKey](QPainter& p, const QRect& r, Look look) { PaintKeycap(p, r, legend, look, gKey); };
}

// Puts a control that is no key on the grid of the key caps by asking CapRect for a cap without
// id, code or text. Row -1 is the D strip, and col and width are in key units.
QRect StripCell(double col, double width = 1.0) {
    return G::CapRect(KeyCap{0, 0, {}, {}, col, -1, width, 1});
}

// A two-way switch shown through button pictures: Down and Color1 light the D half, the other
// looks light the F half. Because Disabled stands for F here and not for an unusable button, it
// gets the Normal pill as its body and the other looks get the dim one.
void PaintFlipState(QPainter& p, const QRect& r, Look look) {
    // Two halves, "F" and "D": the lit half is the row in force (the pressed look shows D).
    const bool d = look == Look::Down || look == Look::Color1;
    PaintPill(p, r, look == Look::Disabled ? Look::Normal : Look::Disabled);
    // Each half is inset 4 px at top and bottom. For r 60 px wide starting at x = 0, the left half
    // covers 4 to 28 and the right half 30 to 54, with a 1 px gap between.
    const QRect left(r.left() + 4, r.top() + 4, r.width() / 2 - 5, r.height() - 8);
    const QRect right(r.center().x() + 1, r.top() + 4, r.width() / 2 - 5, r.height() - 8);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0x82, 0x00, 200));
    p.drawRoundedRect(d ? right : left, 4, 4);
    p.restore();
    PaintLabel(p, left, QStringLiteral("F"), 11, d ? palette::kTextDim : QColor(Qt::black), Qt::AlignCenter,
               true);
    PaintLabel(p, right, QStringLiteral("D"), 11, d ? QColor(Qt::black) : palette::kTextDim, Qt::AlignCenter,
               true);
}

// The pill is painted without text and the rate drawn over it at a fixed 11 px, so the four rates
// look alike instead of being shrunk one by one. Pressed text is black because LegendColour would
// give orange on the orange pill.
void PaintReport(QPainter& p, const QRect& r, Look look, const QString& rate) {
    PaintPill(p, r, look);
    const QColor c = look == Look::Down ? QColor(Qt::black) : LegendColour(look);
    PaintLabel(p, r, rate, 11, c, Qt::AlignCenter, true);
}

// Paints back to front: the window body fills the whole rectangle and would cover whatever was
// drawn before it, and each panel has to be there before the text and separators on it.
void Decor(QPainter& p) {
    PaintWindowBody(p, QRect(0, 0, W, H));
    PaintTitle(p, QRect(24, 10, 200, 32), QStringLiteral("KEYVANE"));
    PaintPanel(p, kPlate, 12);
    // The keyboard's maker on the plate, above the keypad.
    PaintLabel(p, StripCell(15.25, 7.25).adjusted(0, 0, -6, 0), QStringLiteral("PELLMARK"), 13,
               QColor(0x55, 0x5C, 0x66), Qt::AlignRight | Qt::AlignVCenter, true);
    PaintPanel(p, kPanel, 10);
    // Separators between the lighting, per-key and report groups.
    p.setPen(QPen(QColor(0x2C, 0x31, 0x38), 1));
    // x = 524 lies between the direction pictures, which end at 476, and the second group, which
    // starts at 540. x = 806 lies between that group and the report group at 822.
    p.drawLine(524, kPanelTop + 14, 524, kPanelTop + kPanelHeight - 14);
    p.drawLine(806, kPanelTop + 14, 806, kPanelTop + kPanelHeight - 14);
    // No wells under the lists: a list the panel hides would leave an empty box that looks like
    // a field to type into.
}

// Collects the controls with their skin keys, their rectangles, a painter where they have a face,
// and notes. The layout file and the pictures are both made from the result, so a control moved
// here moves in both.
SkinScene BuildScene() {
    SkinScene s(QSize(W, H));
    s.setDecor([](QPainter& p, int) { Decor(p); });

    // Key buttons and G keys.
    for (const KeyCap& k : KeyButtons()) {
        // simplified() turns the line break of a two-part legend into a space, so "!\n1" becomes
        // "! 1" and the note stays on one line.
        AddButton(s, k.skinKey, G::CapRect(k), Keycap(k.legend),
                  QString::asprintf("control %d", k.controlId) +
                      (k.legend.isEmpty() ? QString() : " " + k.legend.simplified()));
    }
    for (int n = 1; n <= 9; ++n) {
        AddButton(s, QString::asprintf("FUNC_G%d", n), G::GKeyRect(n),
                  Keycap(QString::asprintf("G%d", n), true));
    }
    for (const KeyCap& k : ExtraKeys()) {
        const QString note = k.controlId == 1174 ? QStringLiteral("Fn (control 1174)")
                                                 : QString::asprintf(
                                                       "%s: control %d, on the D strip above F1-F6; "
                                                       "alternative to F1-F4 by the Flip state",
                                                       qPrintable(k.legend), k.controlId);
        AddButton(s, k.skinKey, G::CapRect(k), Keycap(k.legend), note);
    }

    // Flip switches and their arrows on the D strip.
    AddButton(s, QStringLiteral("FLIP_1"), StripCell(0), IconFace(QStringLiteral("up")),
              QStringLiteral("Flip1 (1130)"));
    AddButton(s, QStringLiteral("FLIP_2"), StripCell(9.5), IconFace(QStringLiteral("up")),
              QStringLiteral("Flip2 (1131)"));
    AddButton(s, QStringLiteral("FLIP_0"), StripCell(11, 1.5), PaintFlipState,
              QStringLiteral("Flip state (1129): disabled picture shows F, pressed picture shows D"));
    s.add(
        Element{QStringLiteral("BUTTONINFO"),
                QStringLiteral("LEFT_ARROW"),
                StripCell(1),
                {},
                QStringLiteral("left arrow (1132): pictures from Arrow.jpg at the offsets of BUTTONINFO2")});
    s.add(Element{QStringLiteral("BUTTONINFO"),
                  QStringLiteral("RIGHT_ARROW"),
                  StripCell(8.5),
                  {},
                  QStringLiteral("right arrow (1133)")});
    // The cell number must advance in the order ArrowSheet draws: left before right, up before
    // down, frame 1 before 2. UP_ARROW_RIGHT2 is therefore cell 5.
    int cell = 0;
    for (const char* side : {"LEFT", "RIGHT"}) {
        for (const char* dir : {"UP", "DOWN"}) {
            for (int frame = 1; frame <= 2; ++frame, ++cell) {
                // The places start at 2 while ArrowSheet draws from 1, since a button shows the
                // region that starts at (x - 1, y - 1). Cell 5 has x = 2 + 5 * 44 = 222 and is
                // drawn at 221.
                s.add(Element{QStringLiteral("BUTTONINFO2"),
                              QString::asprintf("%s_ARROW_%s%d", dir, side, frame),
                              QRect(2 + cell * kArrowStride, 2, kArrowCellW, kArrowCellH),
                              {},
                              {}});
            }
        }
    }

    // Lock indicators above the keypad.
    const char* locks[][2] = {
        {"LOCK_NUM", "Num"}, {"LOCK_CAPS", "Caps"}, {"LOCK_SCROLL", "Scroll"}, {"LOCK_AB", "A/B"}};
    for (int i = 0; i < 4; ++i) {
        const QString label = QString::fromLatin1(locks[i][1]);
        AddButton(
            s, QString::fromLatin1(locks[i][0]), G::CapRect(KeyCap{0, 0, {}, {}, 18.5 + i, 0, 1, 1}),
            [label](QPainter& p, const QRect& r, Look look) { PaintLockLed(p, r, label, look); },
            i == 0 ? QStringLiteral("indicators: lit in the pressed picture, unlit in the others")
                   : QString());
    }

    // Title strip.
    for (int i = 0; i < 3; ++i) {
        // Steps of 92 with 86 px buttons leave 6 px gaps; the third ends at 434 + 86 = 520, clear
        // of the profile name at 540.
        AddButton(s, QString::asprintf("FUNC_PROFILE%d", i + 1), QRect(250 + i * 92, 12, 86, 28), PillFace(),
                  i == 0 ? QStringLiteral("profile buttons 1135-1137; captions come from the language file")
                         : QString());
    }
    AddButton(s, QStringLiteral("FUNC_PROFILES"), QRect(540, 12, 220, 28), PillFace(),
              QStringLiteral("profile name (1005): opens the profile manager"));
    AddButton(s, QStringLiteral("FUNC_MACRO"), QRect(772, 12, 110, 28), PillFace(),
              QStringLiteral("macro editor (1007)"));
    // The four window buttons are placed from the right edge, 30 px wide in steps of 34, so they
    // follow a change of W. The last one ends 16 px before the edge.
    AddButton(s, QStringLiteral("CONTROL_HELP"), QRect(W - 148, 12, 30, 28),
              IconFace(QStringLiteral("help")));
    AddButton(s, QStringLiteral("CONTROL_MENU"), QRect(W - 114, 12, 30, 28),
              IconFace(QStringLiteral("menu")));
    AddButton(s, QStringLiteral("CONTROL_MINIMIZE"), QRect(W - 80, 12, 30, 28),
              IconFace(QStringLiteral("minimise")));
    AddButton(s, QStringLiteral("CONTROL_CLOSE"), QRect(W - 46, 12, 30, 28),
              IconFace(QStringLiteral("close")));

    // Lighting panel, first group: lamp, effect, brightness, speed, direction.
    const int t = kPanelTop;
    // The lighting controls placed this way get no painter: the lamp, tile and slider pictures are
    // files written by GenerateLightingBitmaps. This 40 x 40 place matches the size of Lamp's
    // picture, so a change to one needs the other.
    AddPlaced(s, QStringLiteral("CONTROL_DengStaPic"), QRect(46, t + 14, 40, 40),
              QStringLiteral("lamp picture (1167): dengup.bmp / dengdown.bmp"));
    AddPlaced(s, QStringLiteral("CONTROL_DengStatic"), QRect(92, t + 24, 120, 20),
              QStringLiteral("lamp caption (1171)"));
    AddPlaced(s, QStringLiteral("CONTROL_XGcombox"), QRect(220, t + 20, 240, 26),
              QStringLiteral("effect list (1146)"));
    AddPlaced(s, QStringLiteral("CONTROL_LightStatic"), QRect(46, t + 72, 90, 20),
              QStringLiteral("brightness caption (1172)"));
    AddPlaced(s, QStringLiteral("CONTROL_LightSlider"), QRect(140, t + 73, 150, 18),
              QStringLiteral("brightness slider (1178): 0.bmp-25.bmp, picture round(25 * value / maximum)"));
    AddPlaced(s, QStringLiteral("CONTROL_SpeedStatic"), QRect(46, t + 108, 90, 20),
              QStringLiteral("speed caption (1166)"));
    AddPlaced(s, QStringLiteral("CONTROL_SpeedSlider"), QRect(140, t + 109, 150, 18),
              QStringLiteral("speed slider (1179)"));
    // The three sets lie on the same rectangles, so moving one means moving all three. The picture
    // places are 28 x 24, the size at which the direction tiles are drawn.
    for (const char* suffix : {"", "2", "3"}) {
        const QString sfx = QString::fromLatin1(suffix);
        AddPlaced(s, "CONTROL_BLFXStatic" + sfx, QRect(320, t + 72, 90, 20),
                  sfx.isEmpty() ? QStringLiteral("direction caption (1148) and pictures (1149, 1150); suffix "
                                                 "2: effects 1-3, 3: effect 12")
                                : QString());
        AddPlaced(s, "CONTROL_BLFXLStaPic" + sfx, QRect(414, t + 70, 28, 24));
        AddPlaced(s, "CONTROL_BLFXRStaPic" + sfx, QRect(448, t + 70, 28, 24));
    }

    // Second group: user mode, paint tools, all on / all off.
    AddPlaced(s, QStringLiteral("CONTROL_USERysStatic"), QRect(540, t + 24, 90, 20),
              QStringLiteral("user-mode caption (1173)"));
    AddPlaced(s, QStringLiteral("CONTROL_umCombo"), QRect(636, t + 20, 150, 26),
              QStringLiteral("user-mode list (1198)"));
    AddPlaced(s, QStringLiteral("CONTROL_USERgjStatic"), QRect(540, t + 72, 90, 20),
              QStringLiteral("tool caption (1163)"));
    AddPlaced(s, QStringLiteral("CONTROL_USERgjStaPic1"), QRect(636, t + 68, 28, 28),
              QStringLiteral("paint (1164): user1up.bmp / user1down.bmp"));
    AddPlaced(s, QStringLiteral("CONTROL_USERgjStaPic2"), QRect(670, t + 68, 28, 28),
              QStringLiteral("erase (1165): user2up.bmp / user2down.bmp"));
    AddPlaced(s, QStringLiteral("CONTROL_USERjsStatic"), QRect(540, t + 108, 90, 20),
              QStringLiteral("all-keys caption (1208)"));
    AddPlaced(s, QStringLiteral("CONTROL_USERysButton"), QRect(636, t + 104, 28, 28),
              QStringLiteral("light all (1207)"));
    AddPlaced(s, QStringLiteral("CONTROL_USERjsButton"), QRect(670, t + 104, 28, 28),
              QStringLiteral("clear all (1156)"));
    // Colour pickers, swatches and trigger captions: the program never shows them; they are
    // placed in the per-key group all the same.
    const char* hidden[] = {
        "CONTROL_FYYSStatic",   "CONTROL_FYYSButton",   "CONTROL_FYSJSStaPic",  "CONTROL_FYSJSStatic",
        "CONTROL_FYCFStatic",   "CONTROL_FYdjcfStatic", "CONTROL_FYggcfStatc",  "CONTROL_FYdjcfStaPic",
        "CONTROL_FYggcfStaPic", "CONTROL_HONGPIC",      "CONTROL_HUANGPIC",     "CONTROL_LVPIC",
        "CONTROL_LANPIC",       "CONTROL_HXysStatic",   "CONTROL_HXysButton",   "CONTROL_HXsjsStatic",
        "CONTROL_HXsjsStaPic",  "CONTROL_LEDsjsStatic", "CONTROL_LEDsjsStaPic", "CONTROL_JTysStatic",
        "CONTROL_JTysButton",   "CONTROL_TSysStatic",   "CONTROL_TSysButton",   "CONTROL_TSsjsStatic",
        "CONTROL_TSsjsStaPic",  "CONTROL_CDysStatic",   "CONTROL_CDysButton",   "CONTROL_CDsjsStatic",
        "CONTROL_CDsjsStaPic"};
    int i = 0;
    for (const char* key : hidden) {
        // Lays the 29 controls over nine cells, three across and three down, starting again at the
        // first cell after each nine. Index 14 goes to column 2, row 14 / 3 % 3 = 1, that is x =
        // 768, y = t + 96. The grid ends at x = 792, before the separator at 806.
        AddPlaced(s, QString::fromLatin1(key), QRect(712 + (i % 3) * 28, t + 68 + (i / 3 % 3) * 28, 24, 24),
                  i == 0 ? QStringLiteral("colour controls: never shown") : QString());
        ++i;
    }

    // Third group: report rate, switch, defaults, apply.
    AddPlaced(s, QStringLiteral("CONTROL_UsbStatic"), QRect(822, t + 14, 230, 20),
              QStringLiteral("report-rate caption (1204)"));
    const char* rates[] = {"125 Hz", "250 Hz", "500 Hz", "1000 Hz"};
    // Four 55 px buttons in steps of 58 run from 822 to 1051. The painter's rectangle is called rr
    // because r is the loop counter, which goes into the skin key as r + 1.
    for (int r = 0; r < 4; ++r) {
        const QString rate = QString::fromLatin1(rates[r]);
        AddButton(
            s, QString::asprintf("FUNC_REPORT%d", r + 1), QRect(822 + r * 58, t + 36, 55, 26),
            [rate](QPainter& p, const QRect& rr, Look look) { PaintReport(p, rr, look, rate); },
            r == 0 ? QStringLiteral("report-rate buttons 1147, 1168-1170") : QString());
    }
    // The switch names its mode in full ("Tryb: przypisywanie klawiszy"): a row of its own, as
    // Restore defaults.
    AddButton(s, QStringLiteral("FUNC_SWITCH"), QRect(822, t + 68, 232, 26), PillFace(),
              QStringLiteral("colour-selection switch (1144)"));
    AddButton(s, QStringLiteral("FUNC_DEFAULT"), QRect(822, t + 100, 232, 26), PillFace(),
              QStringLiteral("restore defaults (1138)"));
    AddButton(s, QStringLiteral("CONTROL2_APPLY"), QRect(822, t + 132, 72, 28), PillFace(),
              QStringLiteral("Apply (1006)"));
    AddButton(s, QStringLiteral("CONTROL_OK"), QRect(902, t + 132, 72, 28), PillFace());
    AddButton(s, QStringLiteral("CONTROL_CANCEL"), QRect(982, t + 132, 72, 28), PillFace());
    // Same size as BusyFrame's 232 x 8 pictures; it ends at t + 172, exactly the panel's lower
    // edge.
    AddPlaced(s, QStringLiteral("CONTROL_JDTStatic"), QRect(822, t + 164, 232, 8),
              QStringLiteral("busy indicator (1177): jdt1.bmp-jdt10.bmp"));

    // Footer: the links' places and the version field. This skin names no web pages, so its
    // links are not shown and nothing is drawn in their places; a skin that names addresses
    // draws its own icons there.
    const auto nothing = [](QPainter&, const QRect&, Look) {};
    AddButton(s, QStringLiteral("VORLIK_LINK"), QRect(30, kFooterTop + 2, 30, 28), nothing,
              QStringLiteral("links 1121, 1209, 1210"));
    AddButton(s, QStringLiteral("FACEBOOK_LINK"), QRect(66, kFooterTop + 2, 30, 28), nothing);
    AddButton(s, QStringLiteral("TWITTER_LINK"), QRect(102, kFooterTop + 2, 30, 28), nothing);
    // The version field's place; nothing is drawn there, so no empty box looks like a field.
    AddButton(s, QStringLiteral("VORLIK_VER"), QRect(W - 260, kFooterTop + 4, 230, 24), nothing,
              QStringLiteral("version field (1134)"));
    return s;
}

// Draws the eight cells that the BUTTONINFO2 entries point to. The side changes nothing in the
// picture; the left and right arrow have cells of their own with the same drawings. The sheet
// measures 8 * 44 + 4 = 356 by 35 px.
QImage ArrowSheet() {
    QImage sheet(8 * kArrowStride + 4, kArrowCellH + 4, QImage::Format_RGB32);
    sheet.fill(QColor(0x0D, 0x0F, 0x12));
    QPainter p(&sheet);
    int cell = 0;
    for (int side = 0; side < 2; ++side) {
        for (const char* dir : {"up", "down"}) {
            for (int frame = 1; frame <= 2; ++frame, ++cell) {
                const QRect r(1 + cell * kArrowStride, 1, kArrowCellW, kArrowCellH);
                const QColor c = frame == 1 ? QColor(0xA0, 0x5A, 0x10) : palette::kAccentHot;
                // The second frame is nudged along the arrow, so that two frames animate.
                const int nudge = frame == 2 ? (QString::fromLatin1(dir) == "up" ? -3 : 3) : 0;
                // An arrow reaches less than 4 px above and below its centre, so moved by 3 px it
                // is still well inside the 31 px cell.
                PaintSymbol(p, r.translated(0, nudge), QString::fromLatin1(dir), c);
            }
        }
    }
    p.end();
    return sheet;
}

}  // namespace

// Builds the scene once and writes the layout, background, shape and state pictures from it, so
// that places and pictures agree. The arrow sheet is drawn apart and relies on the shared cell
// constants.
bool GenerateMainSkin(const QString& skins) {
    const SkinScene s = BuildScene();
    const QDir dir(skins);
    bool ok = s.writeLayout(
        dir.filePath(QStringLiteral("Main.ini")),
        QStringLiteral("Keyvane main window. Generated by skingen from its keyboard-layout table.\n"
                       "Placements are x,y,w,h in client pixels; a button shows the w x h region\n"
                       "of its state picture whose top-left corner is (x - 1, y - 1)."),
        {{QStringLiteral("Main"), QStringLiteral("Main_bg.jpg")},
         {QStringLiteral("Mask"), QStringLiteral("Main_mask.bmp")}});
    // The save comes first in each &&, so a failed file does not stop the later ones; the result
    // is true if all were written.
    ok = SavePicture(s.background(), dir.filePath(QStringLiteral("Main_bg.jpg"))) && ok;
    ok = SavePicture(s.shape(), dir.filePath(QStringLiteral("Main_mask.bmp"))) && ok;
    const std::pair<const char*, Look> states[] = {
        {"main_normal.jpg", Look::Normal}, {"main_over.jpg", Look::Over},
        {"main_down.jpg", Look::Down},     {"main_disable.jpg", Look::Disabled},
        {"main_color0.jpg", Look::Color0}, {"main_color1.jpg", Look::Color1},
        {"main_check.jpg", Look::Checked}};
    for (const auto& [file, look] : states) {
        ok = SavePicture(s.statePicture(look), dir.filePath(QString::fromLatin1(file))) && ok;
    }
    ok = SavePicture(ArrowSheet(), dir.filePath(QStringLiteral("Arrow.jpg"))) && ok;
    return ok;
}

}  // namespace skingen
