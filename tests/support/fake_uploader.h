#pragma once
// An uploader for unit tests, in force for its life: answers every upload with the outcome set,
// and records each call and whether the configuration locks were held during it.
#include <future>
#include <mutex>
#include <ostream>
#include <vector>

#include "device/apply_config.h"
#include "model/uploader.h"
#include "model/working_config.h"

namespace keyvane {

// Statuses by number in test failures.
inline void PrintTo(UploadStatus status, std::ostream* out) { *out << "UploadStatus " << static_cast<int>(status); }

}  // namespace keyvane

namespace keyvane::test {

// Whether another thread could take both configuration locks now (a thread always can take a
// recursive lock it holds itself).
inline bool ConfigurationLocksFree() {
    return std::async(std::launch::async, [] {
               std::unique_lock working(workingLock, std::try_to_lock);
               std::unique_lock snapshot(snapshotLock, std::try_to_lock);
               return working.owns_lock() && snapshot.owns_lock();
           })
        .get();
}

class FakeUploader final : public Uploader {
public:
    struct Call {
        bool allProfiles;
        bool locksFree;  // true would be a fault: the upload runs under both locks
        size_t macros;   // in the snapshot handed over
    };

    FakeUploader() : previous_(&CurrentUploader()) { SetUploader(this); }
    ~FakeUploader() { SetUploader(previous_); }
    FakeUploader(const FakeUploader&) = delete;
    FakeUploader& operator=(const FakeUploader&) = delete;

    UploadOutcome Upload(const UploadSnapshot& snapshot, bool allProfiles) override {
        calls.push_back({allProfiles, ConfigurationLocksFree(), snapshot.macros.size()});
        return outcome;
    }

    UploadOutcome outcome;
    std::vector<Call> calls;

private:
    Uploader* previous_;
};

}  // namespace keyvane::test
