#pragma once
// Which keyboard profile the window in front asks for. A rule names an application (its id on
// Wayland, its window class on X11) and or a window title, each an exact name or a wildcard
// pattern (model/glob_match.h), and a profile; the first rule that matches the focused window
// wins, and a window no rule matches gets the "no rule matches" profile, or keeps the keyboard's
// profile as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/focus_watcher.h"

namespace keyvane {

struct AppRule {
    std::string app;    // empty: any window, even one without a class
    std::string title;  // empty: any title
    int profile = 0;    // 0..2 (shown to the user as 1..3)
    bool operator==(const AppRule&) const = default;
};

struct AppRules {
    bool enabled = true;
    std::optional<int> noMatchProfile;  // 0..2; nullopt: leave the profile as it is
    std::vector<AppRule> rules;
    bool operator==(const AppRules&) const = default;
};

// Why rule cannot be kept (an invalid pattern, named; a profile outside 0..2); nullopt if it can.
std::optional<std::string> AppRuleError(const AppRule& rule);

// Whether rule matches window. A pattern the rule gives must match, and a window that lacks the
// class or title a rule asks for matches no such rule. The application pattern matches the class
// or the instance name.
bool AppRuleMatches(const AppRule& rule, const FocusedWindow& window);

// The profile (0..2) window asks for: the first matching rule's, else the no-match profile;
// nullopt when that is "leave as it is" or switching is off.
std::optional<int> WantedProfile(const AppRules& rules, const FocusedWindow& window);

// The settings store's key of the rules, and the rules' text form (one rule a line, kept in one
// value so that a reader never sees half a change).
inline constexpr std::string_view kAppProfilesKey = "Software\\Pellmark\\AppProfiles";
std::string EncodeAppRules(const std::vector<AppRule>& rules);
// The rules of text; lines that do not hold a valid rule are left out, each with a message in
// errors (when given).
std::vector<AppRule> DecodeAppRules(std::string_view text, std::vector<std::string>* errors = nullptr);

// The stored rules (defaults when nothing is stored: on, no rules, leave as it is), and storing
// each part (one value each, so a change never tears another). False when the store cannot be
// written.
AppRules LoadAppRules(std::vector<std::string>* errors = nullptr);
bool StoreAppSwitching(bool enabled);
bool StoreNoMatchProfile(std::optional<int> profile);
bool StoreAppRuleList(const std::vector<AppRule>& rules);

}  // namespace keyvane
