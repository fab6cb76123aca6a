#include "device/lighting_link.h"

#include <cstring>
#include <vector>

#include "device/command_set.h"
#include "device/transport.h"

namespace keyvane {

namespace {

constexpr long long kAddressSpace = 0x10000;

Report RequestReport(std::uint8_t command, std::span<const std::uint8_t> bytes, int address) {
    const DevicePacket packet =
        MakeRequest(command, static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint16_t>(address), bytes);
    return PadReport(std::span(reinterpret_cast<const std::uint8_t*>(&packet), sizeof packet));
}

}  // namespace

LightingWrite ParameterWrite(std::span<const std::uint8_t> bytes, int address) {
    return {CmdWriteParameters, address, bytes};
}

LightingWrite KeyColourWrite(std::span<const std::uint8_t> bytes, int offset, int profile) {
    return {CmdWriteKeyColours, profile * kKeyColourBlockStride + offset, bytes};
}

int WriteInSession(std::span<const LightingWrite> writes) {
    std::vector<Report> requests;
    requests.reserve(writes.size() + 1);
    requests.push_back(RequestReport(CmdOpenSession, {}, 0));
    for (const LightingWrite& w : writes) {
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
    return written != 1 ? written : closed;
}

}  // namespace keyvane
