/*
 * Keeps the installed bridge in one atomic pointer that it does not own, and falls back to a
 * static null bridge.
 */
#include "platform/ui_bridge.h"

#include <atomic>

namespace keyvane {

namespace {
NullUiBridge nullBridge;
std::atomic<UiBridge*> installed{nullptr};
}  // namespace

UiBridge& Ui() {
    UiBridge* bridge = installed.load(std::memory_order_acquire);
    return bridge ? *bridge : nullBridge;
}

// The release store pairs with the acquire load in Ui(), so other threads see a fully built
// bridge.
void SetUi(UiBridge* bridge) { installed.store(bridge, std::memory_order_release); }

}  // namespace keyvane
