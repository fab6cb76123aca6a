#include "device/apply_config.h"

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <system_error>

#include "model/config_history.h"
#include "model/profile_store.h"
#include "model/working_config.h"
#include "platform/file_io.h"

namespace keyvane {

namespace {

// In force until the start code sets an uploader: no keyboard is reached.
class NoUpload final : public Uploader {
public:
    UploadOutcome Upload(const UploadSnapshot&, bool) override { return {}; }
};

NoUpload noUpload;
std::atomic<Uploader*> uploader{&noUpload};

}  // namespace

void SetUploader(Uploader* upload) { uploader = upload ? upload : &noUpload; }

Uploader& CurrentUploader() { return *uploader.load(); }

ApplyOutcome ApplyWorkingConfig(bool allProfiles) {
    std::lock_guard lock(workingLock);
    ApplyOutcome result;
    // The profile cache file is saved only when it exists (as SaveCurrentProfile does). Its bytes
    // are encoded first, which stores the strings' offsets into the working entries as a save
    // before the upload does; they are written to disk while the upload runs, so that the disk's
    // flush and the keyboard's answers overlap instead of adding up.
    const std::filesystem::path file = ProfileFilePath(0);
    std::error_code ec;
    std::string bytes;
    const bool encoded = std::filesystem::exists(file, ec) && WriteImageFile(bytes);
    std::future<bool> written;
    // What the keyboard held until now stays at hand as an earlier configuration: the copy of the
    // file is taken before the file is replaced.
    const auto save = [&file, &bytes] {
        KeepCurrentConfiguration();
        return WriteFileAtomically(file, bytes);
    };
    if (encoded) {
        try {
            written = std::async(std::launch::async, save);
        } catch (const std::system_error&) {
            // No thread to spare: the file is written after the upload.
        }
    }
    result.upload = CommitSnapshot(CurrentUploader(), allProfiles);
    if (written.valid()) {
        result.save = written.get() ? 1 : 0;
    } else if (encoded) {
        result.save = save() ? 1 : 0;
    }
    return result;
}

}  // namespace keyvane
