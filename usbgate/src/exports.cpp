// The twelve operations at the C boundary: check the request, its tag and the library's state,
// then hand over to the running Library. Nothing is thrown past this file.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "backend_hidapi.h"
#include "backend_virtual.h"
#include "library.h"
#include "log.h"
#include "usbgate/usbgate.h"

// C linkage keeps the plain function names for the dynamic linker, and default visibility keeps
// them exported when the rest is built hidden.
#define USBGATE_EXPORT extern "C" __attribute__((visibility("default")))

namespace usbgate {
namespace {

// Never destroyed: the program may leave without End while library threads still run, and
// tearing them down from an exit handler could wait on a callback that never returns.
struct Global {
    // Guards the pointer below. Operations copy the pointer out and release the lock before they
    // call the Library, which has locks of its own.
    std::mutex mutex;
    std::shared_ptr<Library> library;
};
// The static is initialised once even when several threads make the first call together.
Global& global() {
    static Global* g = new Global;
    return *g;
}

// The returned copy keeps the Library alive until the operation is done, even if End takes it out
// of the global meanwhile. It is null before Init and after End, so each caller tests it.
std::shared_ptr<Library> Current() {
    std::lock_guard lock(global().mutex);
    return global().library;
}

// USBGATE_BACKENDS: a list of "virtual" and "hidapi" (commas or spaces); unset or empty: both.
std::vector<std::unique_ptr<Backend>> BackendsFromEnvironment() {
    std::string list = "virtual,hidapi";
    if (const char* v = std::getenv("USBGATE_BACKENDS"); v && *v) list = v;
    // Flags rather than direct creation: a word given twice still makes one backend, and the
    // virtual one comes first whatever the order in the list.
    bool wantVirtual = false, wantHidapi = false;
    std::string word;
    for (size_t i = 0; i <= list.size(); ++i) {
        // The loop runs one step past the end and sees a comma there, which closes the last word:
        // for "hidapi" the word is compared at i = 6.
        char c = i < list.size() ? list[i] : ',';
        if (c == ',' || c == ' ' || c == ':') {
            if (word == "virtual")
                wantVirtual = true;
            else if (word == "hidapi")
                wantHidapi = true;
            else if (!word.empty())
                LogDebug("USBGATE_BACKENDS: unknown backend '%s'", word.c_str());
            word.clear();
        } else {
            word += c;
        }
    }
    // Stays empty when the list holds only unknown words; Library::Start then returns false and
    // Init returns 0.
    std::vector<std::unique_ptr<Backend>> backends;
    if (wantVirtual) backends.push_back(MakeVirtualBackend());
    if (wantHidapi) backends.push_back(MakeHidapiBackend());
    return backends;
}

// Recomputes the tag over the match, callback, code and payload and compares it with the caller's.
// Operations without a payload pass nullptr and 0; those with one run ReportValid first, so no
// null data or oversized length gets here.
bool TagValid(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code, const void* data,
              size_t length, UsbGateRequestTag tag) {
    if (!match) return false;
    if (UsbGateComputeTag(match, callback, code, data, length) == tag) return true;
    LogDebug("request refused: wrong tag");
    return false;
}

// A report is at most one 64-byte report; data must be present for it.
bool ReportValid(const uint8_t* data, uint32_t length) {
    return data && length > 0 && length <= USBGATE_REPORT_SIZE;
}

// Turns an exception into 0, the value the operations return for failure, since none may cross
// into a C caller.
template <typename F>
int Guarded(F&& body) {
    try {
        return body();
    } catch (...) {
        LogDebug("operation failed with an exception");
        return 0;
    }
}

}  // namespace
}  // namespace usbgate

using namespace usbgate;

// Returns 1 when the library already runs. The lock is held through Start, so a second Init
// arriving meanwhile waits and then finds the first one's result instead of starting the backends
// twice.
USBGATE_EXPORT int Init(int /*reserved*/) {
    return Guarded([] {
        InitDebugLevelFromEnvironment();
        std::lock_guard lock(global().mutex);
        if (global().library) return 1;
        auto library = std::make_shared<Library>(BackendsFromEnvironment());
        if (!library->Start()) return 0;
        // Published only after a successful start; after a failure the global stays null and Init
        // can be tried again.
        global().library = std::move(library);
        return 1;
    });
}

// Of two simultaneous calls one swaps the pointer out and shuts down, and the other finds null and
// returns 0.
USBGATE_EXPORT int End(void) {
    return Guarded([] {
        std::shared_ptr<Library> library;
        {
            std::lock_guard lock(global().mutex);
            library.swap(global().library);
        }
        if (!library) return 0;
        // Runs without the global lock: it waits for callbacks, and one that is just calling an
        // operation needs that lock to finish.
        library->Shutdown();
        return 1;
    });
}

// Stores the level as given and returns the one before it in a single atomic step.
USBGATE_EXPORT int Debug(int level) {
    int previous = gDebugLevel.exchange(level);
    return previous;
}

// Returns the number of matching nodes. 0 also stands for a refused request and for a library that
// is not running.
USBGATE_EXPORT int RequestGetDeviceCount(const UsbGateDeviceMatch* match, UsbGateCallback callback,
                                         uint32_t code, UsbGateRequestTag tag, uint32_t* idOut) {
    return Guarded([&] {
        // Cleared before the checks, so a refused request leaves no old id behind. A count makes
        // no registration, so it stays 0.
        if (idOut) *idOut = 0;
        if (!TagValid(match, callback, code, nullptr, 0, tag)) return 0;
        auto library = Current();
        return library ? library->DeviceCount(*match) : 0;
    });
}

USBGATE_EXPORT int RequestWriteOne(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                                   const uint8_t* data, uint32_t length, UsbGateRequestTag tag,
                                   uint32_t* idOut) {
    return Guarded([&] {
        if (idOut) *idOut = 0;
        // The callback and code only enter the tag here; a plain write registers nothing and calls
        // nobody back.
        if (!ReportValid(data, length) || !TagValid(match, callback, code, data, length, tag)) return 0;
        auto library = Current();
        return library && library->WriteOne(*match, {data, length}) ? 1 : 0;
    });
}

USBGATE_EXPORT int RequestWrite(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                                const uint8_t* data, uint32_t length, UsbGateRequestTag tag,
                                uint32_t* idOut) {
    return Guarded([&] {
        if (idOut) *idOut = 0;
        if (!ReportValid(data, length) || !TagValid(match, callback, code, data, length, tag)) return 0;
        auto library = Current();
        // 1 means that at least one matching node took the report, not that all did.
        return library && library->WriteAll(*match, {data, length}) ? 1 : 0;
    });
}

USBGATE_EXPORT int RequestAsyncRead(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                                    UsbGateRequestTag tag, uint32_t* idOut) {
    return Guarded([&] {
        if (idOut) *idOut = 0;
        // A read without a callback would have nowhere to deliver, so null is refused, unlike in
        // the write operations.
        if (!callback || !TagValid(match, callback, code, nullptr, 0, tag)) return 0;
        auto library = Current();
        uint32_t id = library ? library->AddRead(*match, callback, code) : 0;
        // 0 comes back when there is no library, or when it was shut down after Current returned
        // it.
        if (id == 0) return 0;
        if (idOut) *idOut = id;
        return 1;
    });
}

USBGATE_EXPORT int RequestStatusWrite(const UsbGateDeviceMatch* match, UsbGateCallback callback,
                                      uint32_t code, const uint8_t* data, uint32_t length,
                                      UsbGateRequestTag tag, uint32_t* idOut) {
    return Guarded([&] {
        if (idOut) *idOut = 0;
        if (!ReportValid(data, length) || !TagValid(match, callback, code, data, length, tag)) return 0;
        auto library = Current();
        // Succeeds even if no device matches yet: the status is kept and sent to matching devices
        // as they arrive.
        uint32_t id = library ? library->AddStatusWrite(*match, callback, code, {data, length}) : 0;
        if (id == 0) return 0;
        if (idOut) *idOut = id;
        return 1;
    });
}

// Returns 1 only for an id still registered, so deleting twice gives 0 the second time. It may
// block until a running callback of that registration returns, unless called from inside it.
USBGATE_EXPORT int DeleteRequestFromUnitId(uint32_t unitId) {
    return Guarded([&] {
        auto library = Current();
        return library && library->Delete(unitId) ? 1 : 0;
    });
}

// Requests are known by unit id only; there are no handles to cancel by.
USBGATE_EXPORT int DeleteRequestFromHandle(void* /*handle*/) {
    return 0;
}

// Neither input-report polling nor feature reports are offered by either backend.
USBGATE_EXPORT int RequestStatusGet(const UsbGateDeviceMatch* /*match*/, UsbGateCallback /*callback*/,
                                    uint32_t /*code*/, uint8_t* /*data*/, uint32_t /*length*/,
                                    UsbGateRequestTag /*tag*/, uint32_t* idOut) {
    if (idOut) *idOut = 0;
    return 0;
}

USBGATE_EXPORT int RequestStatusSetFeature(const UsbGateDeviceMatch* /*match*/, UsbGateCallback /*callback*/,
                                           uint32_t /*code*/, const uint8_t* /*data*/, uint32_t /*length*/,
                                           UsbGateRequestTag /*tag*/, uint32_t* idOut) {
    if (idOut) *idOut = 0;
    return 0;
}
