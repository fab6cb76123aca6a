#include "device/usbgate_binding.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace keyvane {

namespace {

// The binding in force. It is installed by the start sequence (or a test) before any
// registration exists, so no library thread reads it while it changes.
UsbGateBinding installed;

template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

bool UsbGateBinding::complete() const {
    return Init && End && RequestGetDeviceCount && RequestWriteOne && RequestAsyncRead && RequestStatusWrite &&
           DeleteRequestFromUnitId && Debug && DeleteRequestFromHandle && RequestWrite && RequestStatusGet &&
           RequestStatusSetFeature;
}

void InstallUsbGate(const UsbGateBinding& binding) { installed = binding; }

const UsbGateBinding& Gate() { return installed; }

BindResult BindUsbGate(const std::filesystem::path& folder) {
    const std::string path = (folder / UsbGateLibraryName).string();
    // The library stays loaded until the process ends; its threads call back into us.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return BindResult::LibraryMissing;

    UsbGateBinding b;
    bool ok = Resolve(handle, "Init", b.Init) && Resolve(handle, "End", b.End) &&
              Resolve(handle, "RequestGetDeviceCount", b.RequestGetDeviceCount) &&
              Resolve(handle, "RequestWriteOne", b.RequestWriteOne) &&
              Resolve(handle, "RequestAsyncRead", b.RequestAsyncRead) &&
              Resolve(handle, "RequestStatusWrite", b.RequestStatusWrite) &&
              Resolve(handle, "DeleteRequestFromUnitId", b.DeleteRequestFromUnitId) &&
              Resolve(handle, "Debug", b.Debug) &&
              Resolve(handle, "DeleteRequestFromHandle", b.DeleteRequestFromHandle) &&
              Resolve(handle, "RequestWrite", b.RequestWrite) &&
              Resolve(handle, "RequestStatusGet", b.RequestStatusGet) &&
              Resolve(handle, "RequestStatusSetFeature", b.RequestStatusSetFeature);
    if (!ok) return BindResult::OperationMissing;
    if (b.Init(0) <= 0) return BindResult::InitFailed;
    InstallUsbGate(b);
    return BindResult::Bound;
}

BindResult BindUsbGate() { return BindUsbGate(ProgramFolder()); }

}  // namespace keyvane
