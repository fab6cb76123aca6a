/*
 * Rules pair window patterns with a profile, and the first one that fits the focused window
 * decides. For storage the list becomes text, one line per rule with tab-separated fields, and
 * escaping keeps tabs and line breaks inside patterns from splitting it. Loading checks each line
 * again and drops the bad ones singly. Profiles count from 0 in memory and from 1 in the settings,
 * where 0 is left to mean no profile.
 */
#include "model/app_rules.h"

#include "model/glob_match.h"
#include "platform/settings_store.h"

namespace keyvane {

namespace {

constexpr std::string_view kEnabledValue = "Enabled";
constexpr std::string_view kNoMatchValue = "NoMatchProfile";  // 0: leave as it is, 1..3
constexpr std::string_view kRulesValue = "Rules";

// A field of a rule's line: tabs, line breaks and backslashes escaped.
void AppendField(std::string& out, std::string_view field) {
    for (char c : field) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
}

// Starts with one empty field and adds one per tab, so empty fields survive: a line ending in a
// tab has an empty last field.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // An unknown escape yields the character itself, which also turns a doubled backslash
            // back into one. A lone backslash at the end of the line is kept by the branch below.
            const char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

std::optional<std::string> AppRuleError(const AppRule& rule) {
    if (auto e = GlobError(rule.app)) return "application pattern: " + *e;
    if (auto e = GlobError(rule.title)) return "title pattern: " + *e;
    if (rule.profile < 0 || rule.profile > 2) return "profile " + std::to_string(rule.profile + 1) + " is not 1, 2 or 3";
    return std::nullopt;
}

// An empty pattern sets no condition, so a rule with both empty fits every window and hides the
// rules after it.
bool AppRuleMatches(const AppRule& rule, const FocusedWindow& window) {
    if (!rule.app.empty()) {
        const bool byClass = !window.appId.empty() && GlobMatches(rule.app, window.appId);
        const bool byInstance = !window.instance.empty() && GlobMatches(rule.app, window.instance);
        if (!byClass && !byInstance) return false;
    }
    // A window without a title fails any title pattern, even one that would match everything.
    if (!rule.title.empty() && (window.title.empty() || !GlobMatches(rule.title, window.title))) return false;
    return true;
}

// No value means the keyboard's profile stays as it is, either because switching is off or because
// no rule fits and no fallback is set.
std::optional<int> WantedProfile(const AppRules& rules, const FocusedWindow& window) {
    if (!rules.enabled) return std::nullopt;
    for (const AppRule& rule : rules.rules)
        if (AppRuleMatches(rule, window)) return rule.profile;
    return rules.noMatchProfile;
}

// A rule for "term" with no title and profile 2 is written as 3, tab, term, tab, line break.
std::string EncodeAppRules(const std::vector<AppRule>& rules) {
    std::string out;
    for (const AppRule& rule : rules) {
        out += std::to_string(rule.profile + 1);
        out += '\t';
        AppendField(out, rule.app);
        out += '\t';
        AppendField(out, rule.title);
        out += '\n';
    }
    return out;
}

std::vector<AppRule> DecodeAppRules(std::string_view text, std::vector<std::string>* errors) {
    std::vector<AppRule> rules;
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack its line break; the text is then emptied so that the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines are counted as well, so the number in an error is the line's place in the
        // stored text.
        ++number;
        if (line.empty()) continue;
        const std::vector<std::string> f = SplitFields(line);
        std::optional<std::string> error;
        AppRule rule;
        // The field count is tested first, since the later tests read the first field and then its
        // only character.
        if (f.size() != 3 || f[0].size() != 1 || f[0][0] < '1' || f[0][0] > '3') {
            error = "not a rule";
        } else {
            rule = {f[1], f[2], f[0][0] - '1'};
            error = AppRuleError(rule);
        }
        if (!error) rules.push_back(std::move(rule));
        else if (errors) errors->push_back("stored rule " + std::to_string(number) + " left out: " + *error);
    }
    return rules;
}

AppRules LoadAppRules(std::vector<std::string>* errors) {
    AppRules rules;
    // Switching counts as on when nothing is stored.
    rules.enabled = ReadDword(kAppProfilesKey, kEnabledValue).value_or(1) != 0;
    const uint32_t noMatch = ReadDword(kAppProfilesKey, kNoMatchValue).value_or(0);
    // Stored 1 to 3 become 0 to 2; any other number leaves the fallback unset.
    if (noMatch >= 1 && noMatch <= 3) rules.noMatchProfile = static_cast<int>(noMatch) - 1;
    rules.rules = DecodeAppRules(ReadString(kAppProfilesKey, kRulesValue).value_or(""), errors);
    return rules;
}

bool StoreAppSwitching(bool enabled) {
    return WriteDword(kAppProfilesKey, kEnabledValue, enabled ? 1 : 0);
}

bool StoreNoMatchProfile(std::optional<int> profile) {
    return WriteDword(kAppProfilesKey, kNoMatchValue, profile ? static_cast<uint32_t>(*profile + 1) : 0);
}

// Replaces the whole stored list. Patterns are not checked here, so a rule that AppRuleError
// rejects is written but left out at the next load.
bool StoreAppRuleList(const std::vector<AppRule>& rules) {
    return WriteString(kAppProfilesKey, kRulesValue, EncodeAppRules(rules));
}

}  // namespace keyvane
