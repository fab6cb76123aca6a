#include "device/owed_answers.h"

#include <algorithm>

#include "device/command_set.h"

namespace keyvane {

namespace {

std::array<uint8_t, 4> KeyOf(const Report& report) { return {report[3], report[4], report[5], report[6]}; }

}  // namespace

uint64_t OwedAnswers::owe(const Report& request, uint64_t requestSerial, Clock::time_point now) {
    const uint64_t id = ++nextSend_;
    owed_.push_back({KeyOf(request), now, requestSerial, id});
    return id;
}

void OwedAnswers::forget(uint64_t sendId) {
    std::erase_if(owed_, [sendId](const Send& s) { return s.id == sendId; });
}

void OwedAnswers::forgetAll() {
    owed_.clear();
    echoesKey_ = false;
    lastAnswered_.reset();
}

void OwedAnswers::expire(Clock::time_point now) {
    while (!owed_.empty() && now - owed_.front().at >= horizon_) owed_.pop_front();
}

// Length and address are compared only once the keyboard is known to echo them. From then on an
// answer without them (zero) fits only as a busy or refusal marker, which hands over no data: a
// data answer that could belong to any send of its command is not taken.
bool OwedAnswers::answerFits(const Key& key, const Report& answer) const {
    if (answer[3] != key[0]) return false;
    if (!echoesKey_) return true;
    if (answer[4] == 0 && answer[5] == 0 && answer[6] == 0)
        return answer[7] == kStatusBusy || answer[7] == kStatusRefused || (key[1] == 0 && key[2] == 0 && key[3] == 0);
    return answer[4] == key[1] && answer[5] == key[2] && answer[6] == key[3];
}

// Whether an answer to an owed send with key could not be told from the answer to request.
bool OwedAnswers::indistinguishable(const Key& key, const Report& request) const {
    if (key[0] != request[3]) return false;
    return !echoesKey_ || (key[1] == request[4] && key[2] == request[5] && key[3] == request[6]);
}

bool OwedAnswers::commandOwed(uint8_t command) const {
    return std::any_of(owed_.begin(), owed_.end(), [&](const Send& s) { return s.key[0] == command; });
}

std::optional<uint64_t> OwedAnswers::attribute(const Report& answer, Clock::time_point now) {
    expire(now);
    auto it = std::find_if(owed_.begin(), owed_.end(), [&](const Send& s) { return answerFits(s.key, answer); });
    if (it != owed_.end()) {
        const uint64_t request = it->request;
        const bool repeatsKey = it->key[1] == answer[4] && it->key[2] == answer[5] && it->key[3] == answer[6];
        if (repeatsKey && (answer[5] | answer[6])) echoesKey_ = true;
        lastAnswered_ = Answered{it->key, repeatsKey && (answer[4] | answer[5] | answer[6])};
        owed_.erase(owed_.begin(), it + 1);
        return request;
    }
    // A late answer, or a second copy of the last one taken.
    if (owed_.empty() || commandOwed(answer[3]) || (lastAnswered_ && lastAnswered_->key[0] == answer[3]))
        return std::nullopt;
    // Which send it answered cannot be known, so every send stays owed: one whose answer is
    // merely late must not drop out of view, or its answer would be taken for a later one.
    return owed_.front().request;
}

// Session commands are left out: their answers carry nothing but the command byte and status. An
// answer that repeats only the command byte fits any request of its command.
bool OwedAnswers::needsFence(const Report& next) const {
    if (next[3] == CmdOpenSession || next[3] == CmdCloseSession) return false;
    if (commandOwed(next[3])) return true;
    if (!lastAnswered_ || lastAnswered_->key[0] != next[3]) return false;
    const bool sameKey = lastAnswered_->key[1] == next[4] && lastAnswered_->key[2] == next[5] &&
                         lastAnswered_->key[3] == next[6];
    return !(echoesKey_ && lastAnswered_->echoed && !sameKey);
}

std::optional<Report> OwedAnswers::fenceFor(const Report& next) const {
    const auto taken = [&](uint8_t command) {
        return command == next[3] || (lastAnswered_ && lastAnswered_->key[0] == command) || commandOwed(command);
    };
    for (uint8_t command : {CmdReadDeviceInfo, CmdReadParameters, CmdReadKeyActions, CmdReadMacroMemory,
                            CmdReadKeyColours, CmdReadDefaultKeyActions}) {
        if (taken(command)) continue;
        const DevicePacket packet =
            MakeRequest(command, command == CmdReadDeviceInfo ? sizeof(DeviceInfoBlock) : 1, 0);
        return PadReport({reinterpret_cast<const uint8_t*>(&packet), sizeof packet});
    }
    return std::nullopt;
}

std::optional<OwedAnswers::Clock::time_point> OwedAnswers::settledAt(std::span<const Report> upcoming) const {
    // The latest such send decides: the sends before it count as lost earlier.
    std::optional<Clock::time_point> until;
    for (const Send& s : owed_)
        if (std::any_of(upcoming.begin(), upcoming.end(), [&](const Report& r) { return indistinguishable(s.key, r); }))
            until = s.at + horizon_;
    return until;
}

}  // namespace keyvane
