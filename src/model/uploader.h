#pragma once
// The seam between the configuration and the keyboard: what writes the upload snapshot, and what
// that came to. The keyboard's own upload is KeyboardUpload (device/upload.h); Apply and Restore
// reach it through the uploader set at the program's start (device/apply_config.h).
namespace keyvane {

struct UploadSnapshot;  // model/working_config.h

enum class UploadStatus {
    Written,          // everything written and read back unchanged
    NotKept,          // everything written, but the keyboard reads back something else
    NothingToUpload,  // no working image, or memory was short for the snapshot: nothing sent
    CapacityUnknown,  // the keyboard did not tell its macro capacity: nothing written
    MacrosTooLong,    // the macros do not fit the keyboard even without names: nothing sent
    LockBusy,         // another program has its turn on the keyboard: nothing sent
    ProfileUnknown,   // the keyboard's active profile could not be read: nothing written
    KeyboardGone,     // a command found no keyboard (failedStep, written)
    CommandFailed,    // a command was refused or not answered (failedStep, deviceResult, written)
};

// The command of an upload that failed.
enum class UploadStep { None, OpenSession, MacroMemory, KeyActions, ReadBack };

struct UploadOutcome {
    UploadStatus status = UploadStatus::NothingToUpload;
    UploadStep failedStep = UploadStep::None;
    int deviceResult = 0;  // the failed command's result (command_set.h), 0 when none failed
    // What the keyboard took before the upload ended: the macro memory, and that many of the
    // key action tables (in the order of the targets).
    bool macrosWritten = false;
    int tablesWritten = 0;
    // The macros fit only without their names: the names stay in the program's files.
    bool namesLeftOut = false;

    bool written() const { return status == UploadStatus::Written; }
    // Some of the configuration reached the keyboard and the rest did not.
    bool partlyWritten() const {
        return (status == UploadStatus::KeyboardGone || status == UploadStatus::CommandFailed) && macrosWritten;
    }
};

class Uploader {
public:
    // Writes snapshot to the keyboard: the macro memory, and the key action tables of all three
    // profiles (allProfiles) or of the keyboard's active one. Called by CommitSnapshot with
    // workingLock and snapshotLock held, so it shows nothing: what the user is told follows from
    // the outcome once the locks are released (UploadMessageKeys).
    virtual UploadOutcome Upload(const UploadSnapshot& snapshot, bool allProfiles) = 0;

protected:
    ~Uploader() = default;
};

}  // namespace keyvane
