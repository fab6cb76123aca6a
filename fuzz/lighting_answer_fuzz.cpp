// The keyboard's answers about its lighting are outside input: the effect list of its device
// information and a lighting record. Any bytes must decode without reading outside them, into
// values the panel can use as indices (report-rate button, paint tool, user-mode mask), and the
// effect list's items must map back to the codes they came from.
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/lighting_effects.h"
#include "model/lighting_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace keyvane;
    const std::span<const uint8_t> bytes(data, size);

    LightingState state;
    if (DecodeLightingRecord(bytes, state)) {
        if (state.reportRate > kReportRateMax || state.paintTool > kPaintToolErase || state.userMode >= kUserModeCount)
            __builtin_trap();
    }

    const EffectList list = EffectListFromDeviceInfo(bytes);
    const EffectItemMap items(list);
    for (int item = 0; item < items.size(); ++item) {
        const int code = items.EffectOfItem(item);
        if (code == 0 || items.ItemOfEffect(code) > item) __builtin_trap();
        (void)GroupsOfEffect(code);
        (void)DirectionLookOf(code);
    }
    if (items.EffectOfItem(items.size()) != 0) __builtin_trap();
    return 0;
}
