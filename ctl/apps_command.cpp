// apps: the rules that switch the keyboard's profile by the application in front. Profiles are
// typed and shown 1..3, as the keyboard and the main window number them; the running program
// picks every change up at once (it watches the settings store).
#include <cstdio>
#include <string>

#include "ctl_command.h"
#include "model/app_rules.h"
#include "platform/settings_lock.h"

namespace keyvane::ctl {
namespace {

int RunApps(Arguments args);

constexpr Command kCommands[] = {
    {"apps", "list | add [--title GLOB] APP PROFILE | remove N | default PROFILE|none | on | off",
     "the rules that switch the keyboard's profile by the application in front", RunApps,
     "  list                            the rules in order, the profile for no match, on or off\n"
     "  add [--title GLOB] APP PROFILE  appends a rule: a window whose application id or window\n"
     "                                  class (either WM_CLASS part) is APP, and whose title matches\n"
     "                                  GLOB when given, gets PROFILE (1, 2 or 3); \"\" as APP: any\n"
     "                                  application\n"
     "  remove N                        removes rule N (as list numbers them)\n"
     "  default PROFILE|none            the profile of windows no rule matches; none leaves the\n"
     "                                  keyboard's profile as it is\n"
     "  on | off                        switches profiles by application, or stops\n"
     "\n"
     "APP and GLOB are exact names or wildcard patterns (* any text, ? one character, [a-z] one of\n"
     "a set, \\ takes the next character as it is), compared without regard to case. The first rule\n"
     "that matches the focused window wins; a window without a class or title matches only rules\n"
     "that do not ask for one.\n"},
};

// 1..3 as 0..2; nullopt for anything else.
std::optional<int> ProfileArgument(std::string_view text) {
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '3') return text[0] - '1';
    return std::nullopt;
}

std::string Shown(std::string_view pattern) {
    return pattern.empty() ? "-" : std::string(pattern);
}

int List(const AppRules& rules) {
    std::printf("Switching by application: %s\n", rules.enabled ? "on" : "off");
    if (rules.noMatchProfile) std::printf("When no rule matches: profile %d\n", *rules.noMatchProfile + 1);
    else std::printf("When no rule matches: none (the profile stays as it is)\n");
    if (rules.rules.empty()) {
        std::printf("No rules.\n");
        return kExitOk;
    }
    std::printf("%3s  %-7s  %-24s  %s\n", "N", "PROFILE", "APPLICATION", "TITLE");
    for (size_t i = 0; i < rules.rules.size(); ++i) {
        const AppRule& r = rules.rules[i];
        std::printf("%3zu  %-7d  %-24s  %s\n", i + 1, r.profile + 1, Shown(r.app).c_str(), Shown(r.title).c_str());
    }
    return kExitOk;
}

int Stored(bool written) {
    return written ? kExitOk : Fail(kExitFailed, "cannot write the settings store");
}

int Add(Arguments args, std::vector<AppRule> rules) {
    AppRule rule;
    if (args.size() == 4 && args[0] == "--title") {
        rule.title = args[1];
        args = args.subspan(2);
    }
    if (args.size() != 2) return Misuse(kCommands[0]);
    const std::optional<int> profile = ProfileArgument(args[1]);
    if (!profile)
        return Fail(kExitUsage, "profile \"" + std::string(args[1]) + "\" is not 1, 2 or 3");
    rule.app = args[0];
    rule.profile = *profile;
    if (rule.app.empty() && rule.title.empty())
        return Fail(kExitUsage, "a rule needs an application or a title (for every window use \"apps default\")");
    if (const std::optional<std::string> error = AppRuleError(rule)) return Fail(kExitUsage, "rule refused: " + *error);
    rules.push_back(rule);
    return Stored(StoreAppRuleList(rules));
}

int Remove(std::string_view number, std::vector<AppRule> rules) {
    size_t n = 0;
    for (char c : number) {
        if (c < '0' || c > '9' || n > 100000) return Misuse(kCommands[0]);
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    if (number.empty()) return Misuse(kCommands[0]);
    if (n == 0 || n > rules.size())
        return Fail(kExitUsage, "no rule " + std::string(number) + " (there are " + std::to_string(rules.size()) + ")");
    rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(n - 1));
    return Stored(StoreAppRuleList(rules));
}

int RunApps(Arguments args) {
    if (args.empty()) return Misuse(kCommands[0]);
    // The rules are read, changed and written back as a whole: another program's change in
    // between would be lost, so the store stays locked from the read to the write.
    const SettingsLock store;
    std::vector<std::string> errors;
    AppRules rules = LoadAppRules(&errors);
    for (const std::string& e : errors) Warn(e);
    const std::string_view action = args[0];
    args = args.subspan(1);
    if (action == "list" && args.empty()) return List(rules);
    if (action == "add") return Add(args, std::move(rules.rules));
    if (action == "remove" && args.size() == 1) return Remove(args[0], std::move(rules.rules));
    if (action == "default" && args.size() == 1) {
        if (args[0] == "none") return Stored(StoreNoMatchProfile(std::nullopt));
        const std::optional<int> profile = ProfileArgument(args[0]);
        if (!profile) return Fail(kExitUsage, "profile \"" + std::string(args[0]) + "\" is not 1, 2, 3 or none");
        return Stored(StoreNoMatchProfile(profile));
    }
    if ((action == "on" || action == "off") && args.empty()) return Stored(StoreAppSwitching(action == "on"));
    return Misuse(kCommands[0]);
}

}  // namespace

std::span<const Command> AppsCommands() { return kCommands; }

}  // namespace keyvane::ctl
