#include "model/json_scan.h"

#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace keyvane {

namespace {

using Json = nlohmann::ordered_json;

class Scanner : public nlohmann::json_sax<Json> {
public:
    Scanner(std::size_t maxValues, std::size_t maxDepth) : maxValues_(maxValues), maxDepth_(maxDepth) {}

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        Frame& f = frames_.back();
        if (!f.keys.insert(name).second) return fail("the key \"" + name + "\" comes twice");
        f.key = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    std::optional<std::string> error;

private:
    struct Frame {
        bool array;
        std::size_t index = 0;
        std::set<std::string> keys;
        std::string key;
    };

    // Counts a value; in an array it moves the index on.
    bool value() {
        if (++values_ > maxValues_) return fail("more values than any profile document holds");
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    bool open(bool array) {
        if (!frames_.empty() && frames_.back().array) {
            // The element's index is the one before value() moves it on.
            if (++values_ > maxValues_) return fail("more values than any profile document holds");
        } else if (!value()) {
            return false;
        }
        if (frames_.size() >= maxDepth_) return fail("nested deeper than any profile document");
        frames_.push_back({array, 0, {}, {}});
        return true;
    }
    bool close() {
        frames_.pop_back();
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    std::string path() const {
        std::string p = "$";
        for (std::size_t i = 0; i + 1 < frames_.size() || (i < frames_.size() && frames_[i].array); ++i) {
            const Frame& f = frames_[i];
            if (f.array)
                p += "[" + std::to_string(f.index) + "]";
            else
                p += "." + f.key;
        }
        return p;
    }
    bool fail(const std::string& what) {
        error = ClipQuoted(path() + ": " + what);
        return false;
    }

    std::size_t values_ = 0;
    std::size_t maxValues_;
    std::size_t maxDepth_;
    std::vector<Frame> frames_;
};

}  // namespace

std::optional<std::string> ScanJsonDocument(std::string_view document, std::size_t maxValues, std::size_t maxDepth) {
    Scanner scanner(maxValues, maxDepth);
    Json::sax_parse(document.begin(), document.end(), &scanner, nlohmann::detail::input_format_t::json, false);
    return scanner.error;
}

std::string ClipQuoted(std::string_view text, std::size_t maxChars) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char quote = text[i];
        const std::size_t end = quote == '"' || quote == '\'' ? text.find(quote, i + 1) : std::string_view::npos;
        if (end == std::string_view::npos || end - i - 1 <= maxChars) {
            const std::size_t next = end == std::string_view::npos ? i + 1 : end + 1;
            out.append(text.substr(i, next - i));
            i = next;
            continue;
        }
        // Cut at a character boundary of UTF-8.
        std::size_t cut = i + 1 + maxChars;
        while (cut > i + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        out.append(text.substr(i, cut - i));
        out += "...";
        out += quote;
        i = end + 1;
    }
    return out;
}

}  // namespace keyvane
