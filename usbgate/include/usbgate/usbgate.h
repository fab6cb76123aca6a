/* libUsbGate: the HID service library through which every report to and from the keyboard
 * passes. This header is the one definition of its records, codes and operations; the library
 * and the program that loads it both include it.
 *
 * The program binds the operations by name at run time (dlopen/dlsym), so every operation is
 * exported with C linkage under exactly the name given here. */
#ifndef USBGATE_USBGATE_H
#define USBGATE_USBGATE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One HID interface of the keyboard, 16 bytes, little-endian on the wire of the tag sum. */
typedef struct UsbGateDeviceMatch {
    uint32_t flags;     /* always USBGATE_MATCH_ALL */
    uint16_t vendorId;
    uint16_t productId;
    uint16_t usagePage;
    uint16_t usage;
    uint32_t reserved;  /* 0 */
} UsbGateDeviceMatch;

#define USBGATE_MATCH_ALL 0x0000000Fu

#define USBGATE_VENDOR_ID 0x0C45u
#define USBGATE_PRODUCT_ID 0x766Cu
/* The keyboard's three interfaces. */
#define USBGATE_CTRL_USAGE_PAGE 0xFF1Cu /* 64-byte command reports */
#define USBGATE_CTRL_USAGE 0x0092u
#define USBGATE_CONS_USAGE_PAGE 0x000Cu /* consumer events */
#define USBGATE_CONS_USAGE 0x0001u
#define USBGATE_STAT_USAGE_PAGE 0x0008u /* two-byte status output report */
#define USBGATE_STAT_USAGE 0x0089u

#define USBGATE_REPORT_SIZE 64u

/* Registration codes (four characters read as a big-endian value). */
#define USBGATE_CODE_CONS 0x434F4E53u   /* "CONS": consumer-interface read */
#define USBGATE_CODE_CTRL 0x4354524Cu   /* "CTRL": command-interface read */
#define USBGATE_CODE_STATUS 0x004C4544u /* "\0LED": status write */

/* The registration a callback was made for; its first field is the registration's code. */
typedef struct UsbGateRegistration {
    uint32_t code;
    uint32_t unitId;
} UsbGateRegistration;

/* A report that arrived on the consumer interface. */
typedef struct UsbGateReport {
    uint32_t length;
    uint32_t reserved;
    const uint8_t* data;
} UsbGateReport;

#define USBGATE_EVENT_DEVICES_CHANGED 0u
#define USBGATE_EVENT_REPORT 1u

/* The record a callback receives. Natural alignment; every reference has a field of its own.
 *  kind 0: value = number of matching devices now present.
 *  kind 1 on the command interface: value = data length, data = the report's bytes.
 *  kind 1 on the consumer interface: report = the report (its data and length). */
typedef struct UsbGateEvent {
    uint32_t kind;
    uint32_t value;
    const UsbGateRegistration* registration;
    const uint8_t* data;
    const UsbGateReport* report;
} UsbGateEvent;

/* Called for every report and every change of the device set of a registration; may be called
 * on any thread of the library, never concurrently for one registration. Returns 1. */
typedef int (*UsbGateCallback)(const UsbGateEvent* event);

/* The sum carried by every request: for each covered byte b, add T[b]; wraps at 32 bits. The
 * covered bytes are, in order: the 16 bytes of the match record (little-endian fields), the
 * sizeof(void*) bytes of the callback reference as passed (little-endian) or as many zero bytes,
 * the 4 bytes of the code (little-endian) or 4 zero bytes, then the request's data bytes. */
typedef uint32_t UsbGateRequestTag;

/* Entry b of the tag table. */
static inline uint32_t UsbGateTagEntry(uint8_t b) {
    uint32_t x = (uint32_t)b * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

static inline uint32_t UsbGateTagAdd(uint32_t sum, const void* bytes, size_t length) {
    const uint8_t* p = (const uint8_t*)bytes;
    for (size_t i = 0; i < length; ++i) sum += UsbGateTagEntry(p[i]);
    return sum;
}

static inline UsbGateRequestTag UsbGateComputeTag(const UsbGateDeviceMatch* match, UsbGateCallback callback,
                                                  uint32_t code, const void* data, size_t length) {
    uint8_t m[16] = {0};
    uint32_t sum = 0;
    uint8_t ref[sizeof(void*)] = {0};
    uint8_t c[4];
    uintptr_t cb = (uintptr_t)callback;
    size_t i;
    if (match) {
        m[0] = (uint8_t)match->flags; m[1] = (uint8_t)(match->flags >> 8);
        m[2] = (uint8_t)(match->flags >> 16); m[3] = (uint8_t)(match->flags >> 24);
        m[4] = (uint8_t)match->vendorId; m[5] = (uint8_t)(match->vendorId >> 8);
        m[6] = (uint8_t)match->productId; m[7] = (uint8_t)(match->productId >> 8);
        m[8] = (uint8_t)match->usagePage; m[9] = (uint8_t)(match->usagePage >> 8);
        m[10] = (uint8_t)match->usage; m[11] = (uint8_t)(match->usage >> 8);
        m[12] = (uint8_t)match->reserved; m[13] = (uint8_t)(match->reserved >> 8);
        m[14] = (uint8_t)(match->reserved >> 16); m[15] = (uint8_t)(match->reserved >> 24);
    }
    for (i = 0; i < sizeof(void*); ++i) ref[i] = (uint8_t)(cb >> (8 * i));
    c[0] = (uint8_t)code; c[1] = (uint8_t)(code >> 8); c[2] = (uint8_t)(code >> 16); c[3] = (uint8_t)(code >> 24);
    sum = UsbGateTagAdd(sum, m, sizeof m);
    sum = UsbGateTagAdd(sum, ref, sizeof ref);
    sum = UsbGateTagAdd(sum, c, sizeof c);
    if (data && length) sum = UsbGateTagAdd(sum, data, length);
    return sum;
}

/* ---- The twelve operations ---- */

/* Starts the library (its backends and device watching). Returns > 0 on success. */
int Init(int reserved);
/* Stops every registration and thread of the library. */
int End(void);
/* Number of present devices matching. callback, code, idOut unused (0). 0 when the tag is wrong. */
int RequestGetDeviceCount(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                          UsbGateRequestTag tag, uint32_t* idOut);
/* Writes one report of length bytes to the first matching device. > 0: accepted. */
int RequestWriteOne(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                    const uint8_t* data, uint32_t length, UsbGateRequestTag tag, uint32_t* idOut);
/* Registers a lasting read: callback gets every report of every matching device and every
 * change of the set of matching devices. Stores the registration's unit id in *idOut. > 0: ok. */
int RequestAsyncRead(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                     UsbGateRequestTag tag, uint32_t* idOut);
/* Sends data as an output report to every matching device, now and on every later arrival, until
 * the registration is deleted. Stores the unit id in *idOut. > 0: ok. */
int RequestStatusWrite(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                       const uint8_t* data, uint32_t length, UsbGateRequestTag tag, uint32_t* idOut);
/* Cancels a registration; once it returns, its callback is not called again. 0 is ignored. */
int DeleteRequestFromUnitId(uint32_t unitId);

/* Present for completeness of the interface; the program never calls them. */
int Debug(int level);
int DeleteRequestFromHandle(void* handle);
int RequestWrite(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code, const uint8_t* data,
                 uint32_t length, UsbGateRequestTag tag, uint32_t* idOut);
int RequestStatusGet(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code, uint8_t* data,
                     uint32_t length, UsbGateRequestTag tag, uint32_t* idOut);
int RequestStatusSetFeature(const UsbGateDeviceMatch* match, UsbGateCallback callback, uint32_t code,
                            const uint8_t* data, uint32_t length, UsbGateRequestTag tag, uint32_t* idOut);

#ifdef __cplusplus
}
#endif

#endif
