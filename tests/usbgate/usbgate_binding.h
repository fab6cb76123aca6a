/*
 * Load opens the library and stores each looked-up address in a member whose type comes from the
 * declaration in usbgate/usbgate.h, so calls through the struct are type-checked like direct ones.
 * Load has to succeed before a member is called, since the pointers start out null. The constants
 * at the end are ready-made matches whose addresses callers pass to those members.
 */
#pragma once
// libUsbGate.so loaded from the program folder and its twelve operations bound by name, as the
// program binds them.
#include <dlfcn.h>

#include <string>

#include "usbgate/usbgate.h"

namespace keyvane::test {

// Nothing in the struct closes the handle, so the bound addresses stay usable after Load and a
// copy of the struct calls the same library.
struct UsbGateBinding {
    void* handle = nullptr;
    decltype(&::Init) Init = nullptr;
    decltype(&::End) End = nullptr;
    decltype(&::Debug) Debug = nullptr;
    decltype(&::RequestGetDeviceCount) RequestGetDeviceCount = nullptr;
    decltype(&::RequestWriteOne) RequestWriteOne = nullptr;
    decltype(&::RequestWrite) RequestWrite = nullptr;
    decltype(&::RequestAsyncRead) RequestAsyncRead = nullptr;
    decltype(&::RequestStatusWrite) RequestStatusWrite = nullptr;
    decltype(&::RequestStatusGet) RequestStatusGet = nullptr;
    decltype(&::RequestStatusSetFeature) RequestStatusSetFeature = nullptr;
    decltype(&::DeleteRequestFromUnitId) DeleteRequestFromUnitId = nullptr;
    decltype(&::DeleteRequestFromHandle) DeleteRequestFromHandle = nullptr;

    // Empty on success, else what failed.
    std::string Load(const std::string& programFolder) {
        // RTLD_NOW makes an unresolved symbol fail here, with a message, rather than at the first
        // call.
        handle = dlopen((programFolder + "/libUsbGate.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return dlerror();
        std::string missing;
        auto bind = [&](auto& fn, const char* name) {
            // fn is a reference, so decltype gives a reference type; it is stripped to get the
            // plain pointer type the cast needs.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            // A failed lookup does not stop the binding. With End and Debug absent the result
            // reads "missing: End Debug".
            if (!fn) missing += std::string(missing.empty() ? "" : " ") + name;
        };
        bind(Init, "Init");
        bind(End, "End");
        bind(Debug, "Debug");
        bind(RequestGetDeviceCount, "RequestGetDeviceCount");
        bind(RequestWriteOne, "RequestWriteOne");
        bind(RequestWrite, "RequestWrite");
        bind(RequestAsyncRead, "RequestAsyncRead");
        bind(RequestStatusWrite, "RequestStatusWrite");
        bind(RequestStatusGet, "RequestStatusGet");
        bind(RequestStatusSetFeature, "RequestStatusSetFeature");
        bind(DeleteRequestFromUnitId, "DeleteRequestFromUnitId");
        bind(DeleteRequestFromHandle, "DeleteRequestFromHandle");
        return missing.empty() ? "" : "missing: " + missing;
    }
};

inline UsbGateDeviceMatch MatchOf(uint16_t usagePage, uint16_t usage) {
    return {USBGATE_MATCH_ALL, USBGATE_VENDOR_ID, USBGATE_PRODUCT_ID, usagePage, usage, 0};
}
inline const UsbGateDeviceMatch kCtrlMatch = MatchOf(USBGATE_CTRL_USAGE_PAGE, USBGATE_CTRL_USAGE);
inline const UsbGateDeviceMatch kConsMatch = MatchOf(USBGATE_CONS_USAGE_PAGE, USBGATE_CONS_USAGE);
inline const UsbGateDeviceMatch kStatMatch = MatchOf(USBGATE_STAT_USAGE_PAGE, USBGATE_STAT_USAGE);

}  // namespace keyvane::test
