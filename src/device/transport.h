#pragma once
// Every command to the keyboard is one 64-byte report on the command interface, answered by one
// 64-byte report delivered through the command-interface read. Exchange turns that pair into one
// blocking call; OnDeviceEvent is the single callback the library calls for command answers,
// consumer-interface events and changes of the set of attached keyboards.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "usbgate/usbgate.h"

namespace keyvane {

inline constexpr size_t kReportSize = 64;
using Report = std::array<uint8_t, kReportSize>;

// The keyboard's three interfaces.
UsbGateDeviceMatch CommandMatch();
UsbGateDeviceMatch ConsumerMatch();
UsbGateDeviceMatch StatusMatch();

// The request as it goes out: its first 64 bytes, zero-padded when shorter.
Report PadReport(std::span<const uint8_t> request);

// Waiting rules of one exchange.
inline constexpr int kExchangeAttempts = 3;
inline constexpr int kAnswerWaitMs = 1000;
inline constexpr int kRetryPauseMs = 10;
// The waiting rules in force; by default the ones above. Fuzzing shortens them to run thousands
// of exchanges a second. Set before the device link starts.
struct TransportTiming {
    std::chrono::microseconds answerWait{std::chrono::milliseconds(kAnswerWaitMs)};
    std::chrono::microseconds retryPause{std::chrono::milliseconds(kRetryPauseMs)};
    // An answer later than this after its send is taken as lost: the send is no longer owed.
    std::chrono::microseconds owedHorizon{std::chrono::milliseconds(kExchangeAttempts * kAnswerWaitMs)};
};
void SetTransportTiming(const TransportTiming& timing);

// Byte 7 of an answer: the keyboard's busy and refusal markers.
inline constexpr uint8_t kStatusBusy = 0xFF;
inline constexpr uint8_t kStatusRefused = 0xFE;

// Results of Exchange and ExchangeSeries (the command set passes them on as its own).
// An answer was received (byte 7 may still carry a marker after three marked answers).
inline constexpr int kExchangeAnswered = 1;
// No keyboard on the command interface, the keyboard went away while waiting, or the device link
// has stopped (StopDeviceLink: no answer can come any more).
inline constexpr int kExchangeNoKeyboard = 0;
// The library refused the report (or no library is bound): nothing went out.
inline constexpr int kExchangeNotSent = -1;
// No matching answer after three attempts.
inline constexpr int kExchangeNoAnswer = -2;

// Sends request and waits for the answer with the same command byte (byte 3). Exchanges are
// serialised: a caller waits while another thread's exchange runs. An answer that could belong
// to an earlier send (a late one, or a second copy of one already taken) is never taken: where
// nothing in the answers could tell it apart, a read of another command goes first, and the
// keyboard's answer to it shows that every earlier answer has arrived.
// The result is one of the kExchange constants above. lengthOut receives the number of answer
// bytes copied (0 on failure); response bytes beyond them are zero.
int Exchange(std::span<const uint8_t> request, std::span<uint8_t> response, size_t& lengthOut);

// Exchanges the requests one after another, each sent once the one before was answered, with
// the rules of Exchange for each; the first one that does not end in a clean answer
// (kExchangeAnswered, no marker in byte 7) ends the series. Returns kExchangeAnswered with
// completed == requests.size() when every request was answered cleanly; otherwise the result of
// the exchange that ended it, completed its index, and, for kExchangeAnswered, its marked answer
// in answers[completed]. answers must be as long as requests (kExchangeNotSent otherwise).
int ExchangeSeries(std::span<const Report> requests, std::span<Report> answers, size_t& completed);

// Sends a report that expects no answer; the library's result (> 0: accepted; kExchangeNotSent
// when no library is bound).
int SendReport(std::span<const uint8_t> request);

// The registrations of the three interfaces, each cancelling its previous one first. The
// library's result.
int RegisterConsumerRead();
int RegisterCommandRead();
int WriteKeyboardStatus();

// The library's callback. Always returns 1.
int OnDeviceEvent(const UsbGateEvent* event);

// Start of the device link (start sequence): keyboard status 0x05, 0x02, the consumer read, a
// fresh transport, the command read.
void StartDeviceLink();

// End of the device link: cancels the three registrations (no callback runs once this returns),
// wakes every waiting exchange and waits for every thread the device link started. The UI bridge
// must answer sent messages (or refuse them) while this runs, because a connection sequence may
// be waiting for one.
void StopDeviceLink();

// Tray icon workers and the removal wake-up of exchanges, for StopDeviceLink and the tests.
void WaitForDeviceWorkers();

}  // namespace keyvane
