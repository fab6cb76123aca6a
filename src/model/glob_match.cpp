#include "model/glob_match.h"

#include <vector>

#include "platform/text_encoding.h"

namespace keyvane {

namespace {

// The lower-case form of cp for the scripts a window title is most likely written in.
char32_t FoldCase(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) ||
        (cp >= 0x410 && cp <= 0x42F))
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
    // Latin Extended-A pairs its letters: upper case on even code points in these two runs, on odd
    // ones in the other two.
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp | 1;
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp & 1) ? cp + 1 : cp;
    if (cp == 0x178) return 0xFF;
    return cp;
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (size_t pos = 0; pos < text.size();) out += FoldCase(NextUtf8(text, pos));
    return out;
}

// The end of the set that starts at p[i] == '[' (the index of its "]"), or npos when unclosed.
size_t SetEnd(const std::u32string& p, size_t i) {
    size_t j = i + 1;
    if (j < p.size() && (p[j] == '!' || p[j] == '^')) ++j;
    if (j < p.size() && p[j] == ']') ++j;  // a "]" first is a member
    for (; j < p.size(); ++j) {
        if (p[j] == '\\') ++j;
        else if (p[j] == ']') return j;
    }
    return std::u32string::npos;
}

bool SetHolds(const std::u32string& p, size_t open, size_t close, char32_t c) {
    size_t j = open + 1;
    bool negate = false;
    if (p[j] == '!' || p[j] == '^') {
        negate = true;
        ++j;
    }
    bool found = false;
    while (j < close) {
        char32_t low = p[j];
        if (low == '\\') low = p[++j];
        ++j;
        char32_t high = low;
        if (j + 1 < close && p[j] == '-') {
            high = p[j + 1] == '\\' ? p[j + 2] : p[j + 1];
            j += p[j + 1] == '\\' ? 3 : 2;
        }
        if (c >= low && c <= high) found = true;
    }
    return found != negate;
}

}  // namespace

std::optional<std::string> GlobError(std::string_view pattern) {
    const std::u32string p = Decode(pattern);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '\\') {
            if (i + 1 == p.size()) return "\"\\\" at the end of \"" + std::string(pattern) + "\"";
            ++i;
        } else if (p[i] == '[') {
            const size_t end = SetEnd(p, i);
            if (end == std::u32string::npos) return "unclosed \"[\" in \"" + std::string(pattern) + "\"";
            i = end;
        }
    }
    return std::nullopt;
}

bool HasWildcard(std::string_view pattern) {
    return pattern.find_first_of("*?[") != std::string_view::npos;
}

bool GlobMatches(std::string_view pattern, std::string_view text) {
    if (GlobError(pattern)) return false;
    const std::u32string p = Decode(pattern), t = Decode(text);
    // Backtracking to the last "*" only: linear in practice and never exponential.
    size_t pi = 0, ti = 0, starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        bool step = false;
        if (pi < p.size()) {
            if (p[pi] == '*') {
                starP = pi++;
                starT = ti;
                continue;
            }
            if (p[pi] == '?') {
                step = true;
                ++pi;
            } else if (p[pi] == '[') {
                const size_t end = SetEnd(p, pi);
                if (SetHolds(p, pi, end, t[ti])) {
                    step = true;
                    pi = end + 1;
                }
            } else {
                const size_t literal = p[pi] == '\\' ? pi + 1 : pi;
                if (p[literal] == t[ti]) {
                    step = true;
                    pi = literal + 1;
                }
            }
        }
        if (step) {
            ++ti;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace keyvane
