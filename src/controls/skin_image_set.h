#pragma once
// State image sets: up to five whole-window pictures (normal, hover, pressed, disabled,
// checked) from which image buttons cut their own region. A state picture is a pixmap of the
// dialog's client size plus 100 in each direction, the image drawn unscaled at its top-left;
// a picture that cannot be read leaves its pixmap black.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <array>
#include <filesystem>
#include <future>
#include <map>
#include <string>

#include "model/skin_layout.h"

namespace keyvane {

enum SkinSlot { kSlotNormal, kSlotHover, kSlotPressed, kSlotDisabled, kSlotChecked, kSlotCount };

// The picture in a file; a null image when the file is missing or not a picture.
QImage LoadSkinImage(const std::filesystem::path& file);
// The size of that picture, from its header where the format gives one; invalid when the file
// is missing or not a picture.
QSize SkinImageSize(const std::filesystem::path& file);
// The state picture of image for a dialog of the given client size.
QPixmap RenderStatePicture(const QImage& image, QSize clientSize);

class SkinImageSet {
  public:
    // Loads the files (relative to programFolder) for a dialog of clientSize. Slots without a
    // file stay empty (null pixmaps); files that cannot be read give black pictures.
    void Load(const std::filesystem::path& programFolder, const StateFiles& files, QSize clientSize);
    // Notes what Load would load and leaves the decoding to Render or DecodeAhead: a dialog
    // that is never shown never pays for its pictures. The slots' addresses are final at once.
    // keep: the decoded pictures are kept for the process's lifetime and shared by every set
    // prepared with the same files and size (a dialog opened again and again).
    void Prepare(const std::filesystem::path& programFolder, const StateFiles& files, QSize clientSize,
                 bool keep = false);
    // Starts decoding the prepared pictures on one background thread, so that a window opened
    // later from the tray only has to show them.
    void DecodeAhead();
    // Decodes the prepared pictures (or takes those decoded ahead, waiting for them); nothing
    // when they are decoded already.
    void Render();
    bool loaded() const { return prepared_ && rendered_; }

    // The slot's picture (drawn only once rendered), or nullptr when the slot is empty.
    const QPixmap* slot(int index) const;

  private:
    // The first slot naming file.
    size_t FirstSlotOf(std::string_view file) const;
    // The pictures kept for the process's lifetime, by KeptName (used on the GUI thread only).
    static std::map<std::string, QPixmap>& KeptPictures();
    std::string KeptName(size_t slot) const;

    std::filesystem::path folder_;
    StateFiles files_{};
    QSize clientSize_;
    std::array<QPixmap, kSlotCount> pictures_;
    std::future<std::array<QImage, kSlotCount>> ahead_;
    bool prepared_ = false;
    bool rendered_ = false;
    bool keep_ = false;
};

}  // namespace keyvane
