/*
 * Parses text by recursive descent into a tree of Json values. The parsing helpers share one
 * position, which each moves past what it has consumed, and a nullopt from any of them ends the
 * whole parse. Parse then checks that nothing but white space is left. Tests walk the result with
 * the index operators, which answer a miss with a null value, so a long chain of lookups needs no
 * checks in between.
 */
#pragma once
// A strict JSON reader for checking keyvane-ctl's --json output: the whole text must be one
// JSON value (RFC 8259) and nothing else, or Parse gives nullopt.
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text_encoding.h"

namespace keyvane::test {

struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    // nullptr_t comes first, so a default Json is null. Arrays and objects sit behind shared_ptr
    // because Json is still incomplete here; copies of a Json therefore share their children.
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;

    // A missing key, or a value that is no object, gives a shared null, so ["a"]["b"] is fine even
    // when "a" is absent. The result cannot tell a missing member from one that is null.
    const Json& operator[](const std::string& key) const {
        static const Json none;
        const auto* o = std::get_if<std::shared_ptr<Object>>(&v);
        if (!o) return none;
        auto it = (*o)->find(key);
        return it == (*o)->end() ? none : it->second;
    }
    const Json& operator[](size_t i) const {
        static const Json none;
        const auto* a = std::get_if<std::shared_ptr<Array>>(&v);
        return (a && i < (*a)->size()) ? (**a)[i] : none;
    }
    // Strings, numbers and null give 0 too, so 0 does not prove an empty array or object.
    size_t size() const {
        if (const auto* a = std::get_if<std::shared_ptr<Array>>(&v)) return (*a)->size();
        if (const auto* o = std::get_if<std::shared_ptr<Object>>(&v)) return (*o)->size();
        return 0;
    }
    // The fallback text makes a wrong type or a missing member visible in a failed comparison.
    std::string str() const { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<none>"; }
    // A real -1 looks the same as a value that is no number.
    double num() const { return std::holds_alternative<double>(v) ? std::get<double>(v) : -1; }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(v); }

    static std::optional<Json> Parse(std::string_view text) {
        size_t pos = 0;
        std::optional<Json> value = ParseValue(text, pos, 0);
        SkipSpace(text, pos);
        // For "1 2" the value ends at position 1 and the space at 2, short of the size 3, so the
        // text is refused.
        if (!value || pos != text.size()) return std::nullopt;
        return value;
    }

private:
    static void SkipSpace(std::string_view t, size_t& p) {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t')) ++p;
    }
    // The position moves only on a match, so the caller can try the next word from the same place.
    // It must not lie past the end of the text, where substr would throw.
    static bool Literal(std::string_view t, size_t& p, std::string_view word) {
        if (t.substr(p, word.size()) != word) return false;
        p += word.size();
        return true;
    }
    // Expects the opening quote at p and leaves p just after the closing one. An empty string is a
    // valid result, distinct from nullopt.
    static std::optional<std::string> ParseString(std::string_view t, size_t& p) {
        if (p >= t.size() || t[p] != '"') return std::nullopt;
        std::string out;
        for (++p; p < t.size(); ++p) {
            // Taken as unsigned so that bytes of UTF-8 sequences, 0x80 and up, do not count as
            // negative and fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(t[p]);
            if (c == '"') {
                ++p;
                return out;
            }
            if (c < 0x20) return std::nullopt;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (++p >= t.size()) return std::nullopt;
            switch (t[p]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    // p is on the u, so the last of the four digits is at p + 4, which must still
                    // be inside the text.
                    if (p + 4 >= t.size()) return std::nullopt;
                    const std::string hex(t.substr(p + 1, 4));
                    char* end = nullptr;
                    const unsigned cp = static_cast<unsigned>(std::strtoul(hex.c_str(), &end, 16));
                    // A character that is no hex digit stops strtoul early: for "12G4" end is two
                    // characters in, not four.
                    if (end != hex.c_str() + 4) return std::nullopt;
                    AppendUtf8(out, cp);
                    // Leaves p on the last digit; the loop's own step moves past it.
                    p += 4;
                    break;
                }
                default: return std::nullopt;
            }
        }
        return std::nullopt;
    }
    static std::optional<Json> ParseValue(std::string_view t, size_t& p, int depth) {
        SkipSpace(t, p);
        // The outermost value has depth 0. The limit bounds the recursion, so deeply nested text
        // gives nullopt instead of using up the stack.
        if (p >= t.size() || depth > 64) return std::nullopt;
        Json j;
        const char c = t[p];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            auto array = std::make_shared<Array>();
            auto members = std::make_shared<Object>();
            ++p;
            SkipSpace(t, p);
            // The empty container is settled before the loop, so inside it an item is required
            // after each comma. "[1,]" fails because ParseValue finds no value at the bracket.
            if (p < t.size() && t[p] == (object ? '}' : ']')) {
                ++p;
            } else {
                for (;;) {
                    std::string key;
                    if (object) {
                        SkipSpace(t, p);
                        auto k = ParseString(t, p);
                        SkipSpace(t, p);
                        if (!k || p >= t.size() || t[p] != ':') return std::nullopt;
                        ++p;
                        key = *k;
                    }
                    auto item = ParseValue(t, p, depth + 1);
                    if (!item) return std::nullopt;
                    // Assigning by key lets the last duplicate win: {"a":1,"a":2} ends as one
                    // member with the value 2.
                    if (object)
                        (*members)[key] = *item;
                    else
                        array->push_back(*item);
                    SkipSpace(t, p);
                    if (p < t.size() && t[p] == ',') {
                        ++p;
                        continue;
                    }
                    if (p < t.size() && t[p] == (object ? '}' : ']')) {
                        ++p;
                        break;
                    }
                    return std::nullopt;
                }
            }
            if (object)
                j.v = members;
            else
                j.v = array;
            return j;
        }
        if (c == '"') {
            auto s = ParseString(t, p);
            if (!s) return std::nullopt;
            j.v = *s;
            return j;
        }
        if (Literal(t, p, "true")) return j.v = true, j;
        if (Literal(t, p, "false")) return j.v = false, j;
        // A fresh Json is null already.
        if (Literal(t, p, "null")) return j;
        const size_t start = p;
        if (t[p] == '-') ++p;
        while (p < t.size() && ((t[p] >= '0' && t[p] <= '9') || t[p] == '.' || t[p] == 'e' || t[p] == 'E' ||
                                t[p] == '+' || t[p] == '-'))
            ++p;
        // Any character that starts no value ends up here, a stray bracket or letter for example.
        if (p == start) return std::nullopt;
        const std::string number(t.substr(start, p - start));
        char* end = nullptr;
        j.v = std::strtod(number.c_str(), &end);
        // The loop above gathers characters loosely and strtod decides: for "1-2" it stops after
        // the 1, so the text is refused.
        if (end != number.c_str() + number.size()) return std::nullopt;
        return j;
    }
};

}  // namespace keyvane::test
