// keyvane-ctl light: the lighting and report rate of a keyboard profile, shown or changed through
// the lighting model, each change written as the main window's lighting panel writes it.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ctl_command.h"
#include "device/active_profile.h"
#include "device/kept_messages.h"
#include "device/lighting_model.h"
#include "device/upload.h"
#include "keyboard_session.h"
#include "model/key_button_map.h"
#include "model/key_names.h"
#include "model/lang_text.h"

namespace keyvane::ctl {
namespace {

// Shows or changes the lighting and report rate of one keyboard profile. RunLight parses its
// options before it opens a KeyboardSession, so a bad value neither waits for the lock nor reaches
// the keyboard. It then chooses the profile in a LightingModel and loads its state, which must
// come before the effect checks, the printout and the writes, as these work from that state. With
// no change asked for, PrintLighting shows the state; otherwise each option becomes one write, and
// the results are gathered and judged after the last of them.
int RunLight(Arguments args);

constexpr Command kCommands[] = {
    {"light",
     "[--profile P] [OPTIONS]", "show, or change, a profile's lighting and report rate (light --help)", RunLight},
};

constexpr const char* kHelp =
    "usage: keyvane-ctl light [OPTIONS]\n"
    "\n"
    "Without options other than --profile, shows the lighting of the profile. Each option is\n"
    "written to the keyboard at once, in this order:\n"
    "  --profile P         the profile, 1-3 (default: the keyboard's active profile)\n"
    "  --effect N          the effect code, one the keyboard lists (see keyvane-ctl info)\n"
    "  --brightness 0-4    the brightness\n"
    "  --speed 0-4         the speed\n"
    "  --direction left|right\n"
    "                      left, spread or up / right, converge or down\n"
    "  --rate 0-3          the report-rate choice\n"
    "  --user-mode 0-9     the user mode (mask) of the per-key effect\n"
    "  --mask-on KEYS      light these keys in the user mode's mask\n"
    "  --mask-off KEYS     darken these keys in the user mode's mask\n"
    "KEYS: key names as keyvane-ctl show names them, separated by commas (\"W,A,S,D\"), and Fn.\n";

// What the command line asked for. An empty optional or list means that the option was not given,
// which differs from a given 0; a profile of -1 stands for the active profile.
struct Options {
    int profile = -1;
    std::optional<int> effect, brightness, speed, direction, rate, userMode;
    std::vector<int> maskOn, maskOff;
};

// Takes plain digits, with no sign or space. The limit of three characters keeps value at 999 or
// less, so the sum cannot overflow: "25" goes from 2 to 2 * 10 + 5 = 25, and is then held against
// low and high, both included.
std::optional<int> Number(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds the letters A to Z alone, whatever the locale, so "capslock" matches "CapsLock".
        // Bytes of other UTF-8 characters must be equal.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The LED index of a key named as keyvane-ctl show names it, or of "Fn"; nullopt when no key
// button has that name.
std::optional<int> LedOfKeyName(std::string_view name) {
    // Fn has its own LED constant and is tried before the table; PrintLighting treats it apart as
    // well.
    if (SameName(name, "Fn")) return FnButtonLed;
    for (const KeyButton& key : KeyButtonMap)
        if (SameName(name, KeyName(key.code))) return key.led;
    return std::nullopt;
}

// The LED indices of a KEYS list; an error message for a name that is no key or has no light.
std::optional<std::string> ParseKeys(std::string_view list, std::vector<int>& leds) {
    // Each round cuts one name off the front, and without a comma the rest of the list is the last
    // name. An empty result means success; after an error leds may hold the names before the bad
    // one, so the caller must give up.
    while (!list.empty()) {
        const size_t comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // Doubled and trailing commas are harmless: "W,,A," gives W and A.
        if (name.empty()) continue;
        const std::optional<int> led = LedOfKeyName(name);
        if (!led) return "no key is named \"" + std::string(name) + "\"";
        // Keeps indices beyond the mask's range out of leds, and so out of the mask write later.
        if (*led > kMaskLedMax) return "the key \"" + std::string(name) + "\" has no light of its own";
        leds.push_back(*led);
    }
    return std::nullopt;
}

// Options into o; the exit code of a misuse (its reason printed), else nothing.
std::optional<int> ParseOptions(Arguments args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        // Every option takes a value, so one at the end of the line is a misuse, whatever its
        // name.
        if (i + 1 >= args.size()) return Misuse(kCommands[0]);
        const std::string_view value = args[++i];
        // Stores the result even when it is empty, and reports whether it holds a number. A number
        // option given twice keeps its last value.
        auto number = [&](std::optional<int>& field, int low, int high) {
            field = Number(value, low, high);
            return field.has_value();
        };
        bool ok = true;
        if (option == "--profile") {
            std::optional<int> p;
            ok = number(p, 1, 3);
            // Stored from 0, so --profile 2 becomes 1.
            o.profile = p ? *p - 1 : -1;
        } else if (option == "--effect") {
            ok = number(o.effect, 1, 255);
        } else if (option == "--brightness") {
            ok = number(o.brightness, 0, kLevelMax);
        } else if (option == "--speed") {
            ok = number(o.speed, 0, kLevelMax);
        } else if (option == "--direction") {
            ok = value == "left" || value == "right";
            o.direction = value == "left" ? kDirectionLeft : kDirectionRight;
        } else if (option == "--rate") {
            ok = number(o.rate, 0, kReportRateMax);
        } else if (option == "--user-mode") {
            ok = number(o.userMode, 0, static_cast<int>(kUserModeCount) - 1);
        } else if (option == "--mask-on" || option == "--mask-off") {
            // ParseKeys appends to the chosen list, so repeated mask options add up instead of
            // replacing each other.
            if (auto error = ParseKeys(value, option == "--mask-on" ? o.maskOn : o.maskOff))
                return Fail(kExitUsage, *error);
        } else {
            return Misuse(kCommands[0]);
        }
        // The one place where a refused value is reported: --brightness 7 leaves ok false through
        // the range test, --direction up through the comparison.
        if (!ok) return Fail(kExitUsage, "bad value \"" + std::string(value) + "\" for " + std::string(option));
    }
    return std::nullopt;
}

void PrintLighting(const LightingModel& model) {
    const LightingState& s = model.state();
    const int language = CurrentLanguageIndex();
    std::printf("profile: %d\n", model.CurrentProfile() + 1);
    std::printf("effect: %d (%s)\n", s.effect, LangMode(std::to_string(s.effect), language).c_str());
    std::printf("brightness: %d\n", s.brightness);
    std::printf("speed: %d\n", s.speed);
    std::printf("direction: %s\n", s.direction == kDirectionLeft ? "left" : "right");
    std::printf("user mode: %d\n", s.userMode);
    std::printf("report rate: %d\n", s.reportRate);
    std::printf("paint tool: %s\n", s.paintTool == kPaintToolPaint ? "paint" : "erase");
    std::printf("key lighting editor: %s\n", s.keyLightEditor ? "on" : "off");
    std::printf("effects:");
    for (int item = 0; item < model.items().size(); ++item) std::printf(" %d", model.items().EffectOfItem(item));
    std::printf("\n");
    // The mask and the keys it lights are printed only where the keyboard has the per-key effect
    // they belong to.
    if (!model.HasPerKeyEffect()) return;
    std::printf("mask:");
    for (uint8_t b : model.currentMask()) std::printf(" %02X", b);
    std::printf("\nlit keys:");
    // A blank before the first name and a comma before the later ones, so the list reads "W, A,
    // Fn" whichever of the keys are lit.
    const char* separator = " ";
    for (const KeyButton& key : KeyButtonMap) {
        if (!MaskBit(model.currentMask(), key.led)) continue;
        std::printf("%s%s", separator, KeyName(key.code).c_str());
        separator = ", ";
    }
    if (MaskBit(model.currentMask(), FnButtonLed)) std::printf("%sFn", separator);
    std::printf("\n");
}

int RunLight(Arguments args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    Options o;
    if (auto misuse = ParseOptions(args, o)) return *misuse;
    KeyboardSession session;
    if (auto failed = session.unreachable()) return *failed;

    LightingModel model;
    // Without --profile the change belongs to the active profile, which must be known: another
    // profile's lighting must never be changed in its place.
    if (o.profile < 0) {
        const int active = GetActiveProfile();
        // When the active profile is not known, the refusal by SetCurrentProfile ends the command
        // before anything is loaded or written.
        if (!model.SetCurrentProfile(active)) return Fail(kExitFailed, "cannot read the active profile");
    } else {
        model.SetCurrentProfile(o.profile);
    }
    if (model.LoadLighting() != 0) return Fail(kExitFailed, "the keyboard does not answer");

    // --profile is left out on purpose: alone it says whose lighting to show and changes nothing.
    const bool change = o.effect || o.brightness || o.speed || o.direction || o.rate || o.userMode ||
                        !o.maskOn.empty() || !o.maskOff.empty();
    if (!change) {
        PrintLighting(model);
        return kExitOk;
    }
    // This test and the next stand before the first write, so an effect or mask the keyboard
    // cannot take leaves the other options unwritten too.
    if (o.effect && model.items().ItemOfEffect(*o.effect) < 0)
        return Fail(kExitUsage, "the keyboard offers no effect " + std::to_string(*o.effect));
    if ((!o.maskOn.empty() || !o.maskOff.empty()) && !model.HasPerKeyEffect())
        return Fail(kExitFailed, "the keyboard has no per-key effect");

    // Each change is written on its own, as the panel writes it. A write gives 1; 0 only where
    // nothing needed writing (a slider value the profile already has, an effect the panel does
    // not know), and otherwise when the keyboard went away.
    struct Write {
        const char* what;
        bool needed;
        int result;
    };
    // The setters run while the list is being filled, in the order of the lines below. A failed
    // write does not stop those after it.
    std::vector<Write> writes;
    // A copy taken before the first setter runs, so that needed compares with what the profile
    // held at the start.
    const LightingState before = model.state();
    if (o.effect)
        writes.push_back({"effect", IsKnownEffect(*o.effect), model.SelectEffect(model.items().ItemOfEffect(*o.effect))});
    if (o.brightness) writes.push_back({"brightness", *o.brightness != before.brightness, model.SetBrightness(*o.brightness)});
    // SetSpeed counts from the other end of the scale: with a top level of 4, --speed 1 is passed
    // on as 3. The comparison uses the option's own direction, the one PrintLighting shows.
    if (o.speed) writes.push_back({"speed", *o.speed != before.speed, model.SetSpeed(kLevelMax - *o.speed)});
    if (o.direction) writes.push_back({"direction", true, model.SetDirection(*o.direction)});
    if (o.rate) writes.push_back({"report rate", true, model.SetReportRate(*o.rate)});
    if (o.userMode) writes.push_back({"user mode", true, model.WriteUserMode(*o.userMode)});
    // Comes after the user mode because the keys are set in that mode's mask. Lighting goes before
    // darkening, so a key named in both lists ends up dark.
    if (!o.maskOn.empty()) writes.push_back({"mask", true, model.SetKeyLights(o.maskOn, true)});
    if (!o.maskOff.empty()) writes.push_back({"mask", true, model.SetKeyLights(o.maskOff, false)});
    // The writes are over: what the keyboard did not keep is told as the panel tells it.
    for (const Write& w : writes) ShowLightingMessages(Ui(), w.result);
    // Goes in the order of writing and ends at the first failure, which alone decides the exit
    // message.
    for (const Write& w : writes) {
        if (w.result == ResultNotKept)
            return Fail(kExitFailed, std::string("the keyboard did not keep the ") + w.what + ": what it reads back differs");
        // A negative result fails in every case, a 0 only when a write was needed: --brightness 3
        // on a profile already at 3 gives 0 and passes.
        if (w.result < 0 || (w.needed && w.result != 1))
            return Fail(kExitFailed, std::string("cannot write the ") + w.what + " (" + std::to_string(w.result) + ")");
    }
    return kExitOk;
}

}  // namespace

std::span<const Command> LightCommands() { return kCommands; }

}  // namespace keyvane::ctl
