#pragma once
// The program's binding of the HID service library. The device link calls the library only
// through the function pointers of the binding in force, so that tests can bind the same
// twelve operations to an in-process virtual keyboard instead of libUsbGate.so.
#include <filesystem>
#include <string>

#include "usbgate/usbgate.h"

namespace keyvane {

struct UsbGateBinding {
    decltype(&::Init) Init = nullptr;
    decltype(&::End) End = nullptr;
    decltype(&::RequestGetDeviceCount) RequestGetDeviceCount = nullptr;
    decltype(&::RequestWriteOne) RequestWriteOne = nullptr;
    decltype(&::RequestAsyncRead) RequestAsyncRead = nullptr;
    decltype(&::RequestStatusWrite) RequestStatusWrite = nullptr;
    decltype(&::DeleteRequestFromUnitId) DeleteRequestFromUnitId = nullptr;
    decltype(&::Debug) Debug = nullptr;
    decltype(&::DeleteRequestFromHandle) DeleteRequestFromHandle = nullptr;
    decltype(&::RequestWrite) RequestWrite = nullptr;
    decltype(&::RequestStatusGet) RequestStatusGet = nullptr;
    decltype(&::RequestStatusSetFeature) RequestStatusSetFeature = nullptr;

    // True when every operation is bound.
    bool complete() const;
};

enum class BindResult {
    Bound,
    LibraryMissing,    // the library file cannot be loaded
    OperationMissing,  // one of the twelve operations is not exported
    InitFailed,        // Init(0) did not return a positive value
};

// Loads libUsbGate.so from folder (the program folder by default), resolves the twelve
// operations by name, calls Init(0) and makes the result the binding in force. On any failure
// the binding in force is left as it was; the start sequence ends the process silently.
BindResult BindUsbGate(const std::filesystem::path& folder);
BindResult BindUsbGate();

// Makes binding the binding in force without loading anything and without calling Init (the
// in-process virtual keyboard of the tests, or the unbound state).
void InstallUsbGate(const UsbGateBinding& binding);

// The binding in force; its pointers are null until a binding was made.
const UsbGateBinding& Gate();

// File name of the library inside the program folder.
inline constexpr const char* UsbGateLibraryName = "libUsbGate.so";

}  // namespace keyvane
