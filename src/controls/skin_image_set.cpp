#include "controls/skin_image_set.h"

#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <future>

namespace keyvane {

QImage LoadSkinImage(const std::filesystem::path& file) {
    QImage image;
    // QImage checks the data it decodes; a broken or hostile file gives a null image.
    image.load(QString::fromStdString(file.string()));
    return image;
}

QSize SkinImageSize(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    if (!reader.canRead()) return {};
    const QSize size = reader.size();
    // A format that does not tell its size without decoding is decoded.
    return size.isValid() ? size : reader.read().size();
}

namespace {

// The state picture as an image: the picture at the top-left, unscaled, black beyond it, cut
// off beyond the state picture's size. Any thread may make one.
QImage StateImage(const QImage& image, QSize clientSize) {
    const QRect area(0, 0, std::max(0, clientSize.width()) + 100, std::max(0, clientSize.height()) + 100);
    if (image.isNull()) {
        QImage black(area.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    // copy() fills what lies outside the picture with zero: black in RGB32.
    return image.convertToFormat(QImage::Format_RGB32).copy(area);
}

}  // namespace

QPixmap RenderStatePicture(const QImage& image, QSize clientSize) {
    return QPixmap::fromImage(StateImage(image, clientSize));
}

void SkinImageSet::Load(const std::filesystem::path& programFolder, const StateFiles& files,
                        QSize clientSize) {
    Prepare(programFolder, files, clientSize);
    Render();
}

void SkinImageSet::Prepare(const std::filesystem::path& programFolder, const StateFiles& files,
                           QSize clientSize, bool keep) {
    keep_ = keep;
    // Pictures still being decoded ahead for other files are no longer wanted.
    if (ahead_.valid()) ahead_.get();
    folder_ = programFolder;
    files_ = files;
    clientSize_ = clientSize;
    pictures_ = {};
    prepared_ = true;
    rendered_ = false;
}

void SkinImageSet::DecodeAhead() {
    if (!prepared_ || rendered_ || ahead_.valid()) return;
    // One thread, one file after the other: the program is busy starting, nobody is waiting.
    ahead_ = std::async(std::launch::async, [folder = folder_, files = files_, size = clientSize_] {
        std::array<QImage, kSlotCount> images;
        for (size_t i = 0; i < files.size(); ++i)
            if (!files[i].empty()) images[i] = StateImage(LoadSkinImage(folder / files[i]), size);
        return images;
    });
}

void SkinImageSet::Render() {
    if (!prepared_ || rendered_) return;
    std::array<QImage, kSlotCount> ahead;
    const bool decodedAhead = ahead_.valid();
    if (decodedAhead) ahead = ahead_.get();
    // The files are decoded side by side (the user is waiting for the window); pixmaps are made
    // on this thread, the only one that may. A file named in several slots is decoded once; its
    // slots share the pixmap.
    std::array<std::future<QImage>, kSlotCount> decoded;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].empty() || FirstSlotOf(files_[i]) != i) continue;
        if (keep_) {
            const auto kept = KeptPictures().find(KeptName(i));
            if (kept != KeptPictures().end()) pictures_[i] = kept->second;
        }
        if (!pictures_[i].isNull() || decodedAhead) continue;
        decoded[i] = std::async(std::launch::async, [file = folder_ / files_[i], size = clientSize_] {
            return StateImage(LoadSkinImage(file), size);
        });
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].empty()) continue;
        const size_t first = FirstSlotOf(files_[i]);
        if (first != i) {
            pictures_[i] = pictures_[first];
            continue;
        }
        if (decoded[i].valid()) pictures_[i] = QPixmap::fromImage(decoded[i].get());
        else if (decodedAhead) pictures_[i] = QPixmap::fromImage(std::move(ahead[i]));
        if (keep_) KeptPictures().try_emplace(KeptName(i), pictures_[i]);
    }
    rendered_ = true;
}

std::map<std::string, QPixmap>& SkinImageSet::KeptPictures() {
    static std::map<std::string, QPixmap> kept;
    return kept;
}

std::string SkinImageSet::KeptName(size_t slot) const {
    return (folder_ / files_[slot]).string() + '@' + std::to_string(clientSize_.width()) + 'x' +
           std::to_string(clientSize_.height());
}

size_t SkinImageSet::FirstSlotOf(std::string_view file) const {
    return static_cast<size_t>(std::find(files_.begin(), files_.end(), file) - files_.begin());
}

const QPixmap* SkinImageSet::slot(int index) const {
    if (index < 0 || index >= kSlotCount || !prepared_ || files_[static_cast<size_t>(index)].empty()) return nullptr;
    return &pictures_[static_cast<size_t>(index)];
}

}  // namespace keyvane
