/*
 * Carries lighting reads and writes to the keyboard as request reports grouped into one session.
 * WriteInSession holds the keyboard lock, checks and sends all the writes, closes the session and
 * compares what ReadBack finds with what was sent. OpenSessionAndRead sends reads the same way,
 * but takes no lock and leaves the closing to its caller. Both put the opening at index 0 of the
 * series, so request and answer indexes are one ahead of the caller's list until an entry is
 * skipped.
 */
#include "device/lighting_link.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "device/command_set.h"
#include "device/transport.h"
#include "device/upload.h"
#include "platform/keyboard_lock.h"

namespace keyvane {

namespace {

constexpr long long kAddressSpace = 0x10000;

// The casts keep only the low 8 bits of the size and 16 of the address, so both must be checked
// before a request is built.
Report RequestReport(std::uint8_t command, std::span<const std::uint8_t> bytes, int address) {
    const DevicePacket packet =
        MakeRequest(command, static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint16_t>(address), bytes);
    return PadReport(std::span(reinterpret_cast<const std::uint8_t*>(&packet), sizeof packet));
}

Report ReadRequestReport(std::uint8_t command, std::size_t length, int address) {
    const DevicePacket packet =
        MakeRequest(command, static_cast<std::uint8_t>(length), static_cast<std::uint16_t>(address));
    return PadReport(std::span(reinterpret_cast<const std::uint8_t*>(&packet), sizeof packet));
}

// Reads back what the writes stored, once the session is closed: 1 when the keyboard holds every
// byte written, ResultNotKept when it holds something else, the failed read's result otherwise.
// A write that was answered but not stored must not count as made.
int ReadBack(std::span<const LightingWrite> writes) {
    // The reads start after the last write, so two writes in one call must not put different bytes
    // at the same address: the earlier one would be reported as not kept.
    std::vector<Report> requests;
    std::vector<const LightingWrite*> readOf;
    for (const LightingWrite& w : writes) {
        const std::uint8_t read = w.command == CmdWriteParameters   ? CmdReadParameters
                                  : w.command == CmdWriteKeyColours ? CmdReadKeyColours
                                                                    : 0;
        // A write with no matching read command, or with no bytes, is left out of the comparison.
        // readOf grows together with requests, so index i means the same write in both.
        if (read == 0 || w.bytes.empty()) continue;
        requests.push_back(ReadRequestReport(read, w.bytes.size(), w.address));
        readOf.push_back(&w);
    }
    std::vector<Report> answers(requests.size());
    std::size_t completed = 0;
    const int series = ExchangeSeries(requests, answers, completed);
    // The answer at index completed belongs to the first exchange that did not succeed, and it
    // supplies the result.
    if (completed < requests.size()) {
        DevicePacket answer{};
        std::memcpy(&answer, answers[completed].data(), sizeof answer);
        return ResultOfAnswer(series, answer);
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto data = answers[i].begin() + offsetof(DevicePacket, data);
        if (!std::equal(readOf[i]->bytes.begin(), readOf[i]->bytes.end(), data)) return ResultNotKept;
    }
    return 1;
}

}  // namespace

LightingWrite ParameterWrite(std::span<const std::uint8_t> bytes, int address) {
    return {CmdWriteParameters, address, bytes};
}

LightingWrite KeyColourWrite(std::span<const std::uint8_t> bytes, int offset, int profile) {
    // Offset 45 of profile 2 gives 2 × 170 + 45 = 385.
    return {CmdWriteKeyColours, profile * kKeyColourBlockStride + offset, bytes};
}

LightingRead ParameterRead(std::span<std::uint8_t> into, int length, int address) {
    return {CmdReadParameters, address, length, into};
}

LightingRead KeyColourRead(std::span<std::uint8_t> into, int length, int offset, int profile) {
    return {CmdReadKeyColours, profile * kKeyColourBlockStride + offset, length, into};
}

// The lock stays held through the read-back, so another program that takes it cannot change the
// bytes between writing and comparing.
int WriteInSession(std::span<const LightingWrite> writes) {
    KeyboardLock lock;
    if (!lock.held()) return 0;
    std::vector<Report> requests;
    requests.reserve(writes.size() + 1);
    requests.push_back(RequestReport(CmdOpenSession, {}, 0));
    for (const LightingWrite& w : writes) {
        // All writes are checked before the exchange starts, so a bad one leaves the keyboard
        // untouched. At address 0xFFF0, 16 bytes end exactly at 0x10000 and pass, while 17 do not.
        if (w.bytes.size() > kPacketDataSize || w.address < 0 ||
            w.address + static_cast<long long>(w.bytes.size()) > kAddressSpace)
            return 0;
        requests.push_back(RequestReport(w.command, w.bytes, w.address));
    }
    std::vector<Report> answers(requests.size());
    size_t completed = 0;
    const int series = ExchangeSeries(requests, answers, completed);
    int written = 1;
    if (completed < requests.size()) {
        DevicePacket answer{};
        std::memcpy(&answer, answers[completed].data(), sizeof answer);
        written = ResultOfAnswer(series, answer);
        if (completed == 0) return written;  // the session never opened
    }
    const int closed = CloseSession();
    // A failed write's result takes precedence over the result of closing, and nothing is read
    // back then.
    if (written != 1) return written;
    return closed == 1 ? ReadBack(writes) : closed;
}

int OpenSessionAndRead(std::span<LightingRead> reads) {
    // The requests that go out, with the read each one answers (none for the opening).
    std::vector<Report> requests;
    std::vector<LightingRead*> readOf;
    requests.reserve(reads.size() + 1);
    requests.push_back(RequestReport(CmdOpenSession, {}, 0));
    readOf.push_back(nullptr);
    for (LightingRead& r : reads) {
        // Set before the check, so a read that is skipped reports 0 and not a value from an
        // earlier call.
        r.result = 0;
        if (r.length < 0 || r.length > static_cast<int>(kPacketDataSize) || r.address < 0 ||
            r.address + static_cast<long long>(r.length) > kAddressSpace)
            continue;
        const DevicePacket packet =
            MakeRequest(r.command, static_cast<std::uint8_t>(r.length), static_cast<std::uint16_t>(r.address));
        requests.push_back(PadReport(std::span(reinterpret_cast<const std::uint8_t*>(&packet), sizeof packet)));
        readOf.push_back(&r);
    }
    std::vector<Report> answers(requests.size());
    std::vector<int> results(requests.size(), 0);
    // Each pass sends the requests from first onwards. With five requests and the third refused,
    // the first pass completes two, results become 1, 1 and the refusal, and first moves to 3 so
    // that the last two still go out.
    for (std::size_t first = 0; first < requests.size();) {
        std::size_t completed = 0;
        const int series = ExchangeSeries(std::span(requests).subspan(first), std::span(answers).subspan(first), completed);
        const std::size_t stopped = first + completed;
        std::fill(results.begin() + static_cast<std::ptrdiff_t>(first),
                  results.begin() + static_cast<std::ptrdiff_t>(stopped), 1);
        if (stopped == requests.size()) break;
        DevicePacket answer{};
        std::memcpy(&answer, answers[stopped].data(), sizeof answer);
        results[stopped] = ResultOfAnswer(series, answer);
        // The exchange itself failed, so sending the rest would be pointless: they all take this
        // result.
        if (series != 1) {
            std::fill(results.begin() + static_cast<std::ptrdiff_t>(stopped), results.end(), series);
            break;
        }
        first = stopped + 1;
    }
    for (std::size_t i = 1; i < requests.size(); ++i) {
        LightingRead& r = *readOf[i];
        r.result = results[i];
        // The buffer of a failed read is left as it was.
        if (r.result != 1) continue;
        DevicePacket answer{};
        std::memcpy(&answer, answers[i].data(), sizeof answer);
        // The size of into, not length, sets how much is copied, so a buffer larger than length
        // also receives the answer's bytes after those asked for.
        std::copy_n(answer.data, std::min(r.into.size(), kPacketDataSize), r.into.begin());
    }
    return results[0];
}

}  // namespace keyvane
