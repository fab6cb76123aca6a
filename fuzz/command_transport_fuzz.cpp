// The command transport fed with answer sequences from a keyboard that answers in order but
// late, twice, with the wrong command byte, with busy or refusal markers, or not at all, and
// that repeats (or not) length and address in its answers. Whatever arrives, an exchange that
// reports a clean answer must hand over the answer to its own request: a second copy of an
// answer is never taken for the answer to a later request, even from a keyboard that repeats
// nothing but the command byte, or one whose answers repeat it only now and then.
//
// Input: byte 0 the keyboard's manner (bit 0: it repeats length and address; bit 1: the
// requests go as one series; bit 2: an exchange at a non-zero address shows the manner before
// the requests run), byte 1 the number of requests, then two bytes per request (command,
// address), then one byte per report the keyboard receives: bits 0-2 the fate of its answer,
// bits 3-4 how many held answers the keyboard then sends, oldest first, bit 5 that this answer
// repeats only the command byte.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "device/command_set.h"
#include "device/transport.h"
#include "device/usbgate_binding.h"
#include "fuzz_check.h"

namespace {

using namespace keyvane;
using Clock = std::chrono::steady_clock;

// The transport's shortened waits. The keyboard never sends an answer later than half the time
// after which the transport counts it as lost: the transport's rule assumes such a bound. The
// other half is the slack for this process being held up between the keyboard's check and the
// transport taking the answer; on a busy machine that can take milliseconds.
constexpr auto kHorizon = std::chrono::milliseconds(10);

// Commands whose wrong-command answers (command ^ 0x80) name none of them.
constexpr uint8_t kCommands[] = {CmdReadDeviceInfo, CmdReadParameters, CmdReadKeyActions, CmdReadMacroMemory,
                                 CmdReadDefaultKeyActions};

struct Held {
    Report answer;
    Clock::time_point sent;
};

struct Keyboard {
    bool echoes = false;
    std::span<const uint8_t> script;
    size_t next = 0;
    std::deque<Held> held;  // answers on their way, in order
} keyboard;

// What the keyboard's memory holds for a request: a pattern of command, length and address.
uint8_t DataByte(const Report& request, size_t i) {
    return static_cast<uint8_t>(request[3] * 31 + request[4] * 7 + request[5] * 13 + request[6] * 17 + i);
}

Report AnswerTo(const Report& request, bool commandOnly) {
    Report answer{};
    answer[0] = 0x04;
    answer[3] = request[3];
    if (keyboard.echoes && !commandOnly) std::copy(request.begin() + 4, request.begin() + 7, answer.begin() + 4);
    for (size_t i = 8; i < kReportSize; ++i) answer[i] = DataByte(request, i);
    return answer;
}

UsbGateRegistration ctrlRegistration{USBGATE_CODE_CTRL, 1};

void Deliver(const Report& answer) {
    UsbGateEvent event{USBGATE_EVENT_REPORT, static_cast<uint32_t>(kReportSize), &ctrlRegistration, answer.data(),
                       nullptr};
    OnDeviceEvent(&event);
}

// Sends up to n held answers, oldest first; an answer held too long is lost instead.
void Release(size_t n) {
    while (n-- && !keyboard.held.empty()) {
        const Held h = keyboard.held.front();
        keyboard.held.pop_front();
        if (Clock::now() - h.sent < kHorizon / 2) Deliver(h.answer);
    }
}

int WriteOne(const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, const uint8_t* data, uint32_t length,
             UsbGateRequestTag, uint32_t*) {
    Report request{};
    std::copy_n(data, std::min<size_t>(length, kReportSize), request.begin());
    // Once the script is spent, every answer comes at once.
    const uint8_t step = keyboard.next < keyboard.script.size() ? keyboard.script[keyboard.next++] : 0x18;
    const Held answer{AnswerTo(request, step & 0x20), Clock::now()};
    switch (step & 7) {
        case 3:  // lost
            break;
        case 4: {  // the wrong command byte
            Held wrong = answer;
            wrong.answer[3] ^= 0x80;
            keyboard.held.push_back(wrong);
            break;
        }
        case 5:
        case 6: {  // busy or refused: the command is not carried out
            Held marked = answer;
            marked.answer[7] = (step & 7) == 5 ? kStatusBusy : kStatusRefused;
            std::fill(marked.answer.begin() + 8, marked.answer.end(), uint8_t{0});
            keyboard.held.push_back(marked);
            break;
        }
        case 7:  // answered twice
            keyboard.held.push_back(answer);
            keyboard.held.push_back(answer);
            break;
        default:
            keyboard.held.push_back(answer);
            break;
    }
    Release((step >> 3) & 3);
    return static_cast<int>(length);
}

int DeviceCountOp(const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, UsbGateRequestTag, uint32_t*) { return 1; }
int AsyncRead(const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, UsbGateRequestTag, uint32_t* id) {
    if (id) *id = 1;
    return 1;
}
int StatusWrite(const UsbGateDeviceMatch*, UsbGateCallback, uint32_t, const uint8_t*, uint32_t, UsbGateRequestTag,
                uint32_t* id) {
    if (id) *id = 2;
    return 1;
}
int DeleteUnit(uint32_t) { return 1; }

// A clean answer handed over must be the one to its request.
void CheckAnswer(const Report& request, const Report& answer) {
    FUZZ_CHECK(answer[3] == request[3]);
    if (answer[7] == kStatusBusy || answer[7] == kStatusRefused) return;
    const bool zero = answer[4] == 0 && answer[5] == 0 && answer[6] == 0;
    FUZZ_CHECK(!keyboard.echoes || zero || std::equal(request.begin() + 4, request.begin() + 7, answer.begin() + 4));
    for (size_t i = 8; i < kReportSize; ++i)
        FUZZ_CHECK(answer[i] == DataByte(request, i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UsbGateBinding b;
    b.RequestGetDeviceCount = DeviceCountOp;
    b.RequestWriteOne = WriteOne;
    b.RequestAsyncRead = AsyncRead;
    b.RequestStatusWrite = StatusWrite;
    b.DeleteRequestFromUnitId = DeleteUnit;
    InstallUsbGate(b);
    TransportTiming timing;
    timing.answerWait = std::chrono::microseconds(0);
    timing.retryPause = std::chrono::microseconds(0);
    timing.owedHorizon = kHorizon;
    SetTransportTiming(timing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool series = data[0] & 2;
    const size_t n = 1 + data[1] % 8;
    if (size < 2 + 2 * n) return 0;
    std::vector<Report> requests;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t command = kCommands[data[2 + 2 * i] % std::size(kCommands)];
        const DevicePacket packet = MakeRequest(command, 56, static_cast<uint16_t>(data[3 + 2 * i] * 8));
        requests.push_back(PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet}));
    }
    keyboard = Keyboard{};
    keyboard.echoes = data[0] & 1;
    // A fresh link: nothing owed, nothing known of the keyboard.
    StartDeviceLink();
    if (data[0] & 4) {
        const DevicePacket packet = MakeRequest(CmdReadParameters, 8, 0x40);
        const Report request = PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet});
        Report answer{};
        size_t length = 0;
        FUZZ_CHECK(Exchange(request, answer, length) == 1);
    }
    keyboard.script = std::span<const uint8_t>(data + 2 + 2 * n, size - 2 - 2 * n);

    std::vector<Report> answers(n);
    if (series) {
        size_t completed = 0;
        const int result = ExchangeSeries(requests, answers, completed);
        FUZZ_CHECK(completed <= n);
        for (size_t i = 0; i < completed; ++i) {
            FUZZ_CHECK(answers[i][7] != kStatusBusy && answers[i][7] != kStatusRefused);
            CheckAnswer(requests[i], answers[i]);
        }
        // A series that ends early with result 1 hands over the marked answer that ended it.
        if (result == 1 && completed < n) {
            FUZZ_CHECK(answers[completed][7] == kStatusBusy || answers[completed][7] == kStatusRefused);
            CheckAnswer(requests[completed], answers[completed]);
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            size_t length = 0;
            if (Exchange(requests[i], answers[i], length) == 1) CheckAnswer(requests[i], answers[i]);
        }
    }
    // What is still on its way arrives with no exchange waiting and must be dropped quietly.
    Release(keyboard.held.size());
    StopDeviceLink();
    return 0;
}
