#pragma once
// CBaseDialog: the base of every dialog the user sees. The window takes the size of the
// background picture its layout file names, its outline follows the shape picture (white is
// cut away), it has no frame, it paints its own background and it is moved by dragging the
// background. Derived dialogs place their controls from the same layout file after OnInitDialog.
#include <QDialog>
#include <QPixmap>
#include <QRegion>
#include <filesystem>
#include <functional>
#include <map>

#include "model/skin_ini_file.h"

namespace keyvane {

class CBaseDialog : public QDialog {
    Q_OBJECT
  public:
    CBaseDialog(int templateId, QWidget* parent, std::filesystem::path layoutFile,
                std::filesystem::path layoutFolder);

    int templateId() const { return templateId_; }
    const CIniFile& layout() const { return layout_; }
    const std::filesystem::path& layoutFolder() const { return layoutFolder_; }

    // The dialog's controls by their template control id.
    void RegisterControl(int id, QWidget* control) { controls_[id] = control; }
    QWidget* Control(int id) const;

    // Runs on every showing, before the dialog becomes visible: the skin set-up. Derived
    // dialogs call it first and then place their controls. A background or shape that cannot
    // be loaded, or a layout without "SCREEN"/"Main", ends the process (see
    // SetSkinFailureHandler).
    virtual bool OnInitDialog();
    // The set-up of a window that stays hidden for now: the layout is read and the window takes
    // the size of its background picture, read from the picture's header. The pictures and the
    // shape are decoded by the first showing (OnInitDialog). Skin failures as in OnInitDialog.
    virtual bool OnInitHidden();
    // Release the pictures, then close with accepted or rejected.
    virtual void OnOK();
    virtual void OnCancel();

    // The skin set-up on its own; false when a picture cannot be loaded.
    bool SetupSkin();
    // Its sizing alone, without decoding a picture; false when a picture is missing or not a
    // picture.
    bool SetupSkinSize();
    const QPixmap& backgroundPicture() const { return background_; }
    const QRegion& windowRegion() const { return region_; }

    // What a skin failure does; by default the process ends at once with exit code 0.
    static void SetSkinFailureHandler(std::function<void()> handler);

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void ReleaseSkin();

    int templateId_;
    std::filesystem::path layoutFile_;
    std::filesystem::path layoutFolder_;
    CIniFile layout_;
    QPixmap background_;
    QRegion region_;
    bool initialised_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    std::map<int, QWidget*> controls_;
};

}  // namespace keyvane
