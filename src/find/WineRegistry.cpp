/*
 * Parses Wine's text registry files into a map from lower-case key paths to their string values.
 * Parse splits the text into lines. A section header, read by SectionKey, chooses the key that the
 * following value lines fill. ReadEscaped decodes both names and strings, pairing \x UTF-16 units
 * into UTF-8. Value and Subkeys look keys up in lower case, so a caller may pass any letter case.
 */
#include "WineRegistry.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "TextCodes.h"

namespace find {
namespace {

// Keys kept, a bound on the memory a crafted file can take.
constexpr std::size_t kMaxKeys = 20000;

// Reads an escaped string from `line` at `pos` up to the closing `close`; advances `pos` past
// it. UTF-16 units from "\x" escapes are paired into code points.
std::optional<std::string> ReadEscaped(std::string_view line, std::size_t& pos, char close) {
    std::string out;
    std::uint32_t highSurrogate = 0;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == close) {
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) {
            return std::nullopt;
        }
        const char e = line[pos++];
        if (e == 'x') {
            std::uint32_t unit = 0;
            int digits = 0;
            // At most four hex digits form one unit, and a fifth stays a plain character:
            // "\x00411" gives unit 0x0041 followed by "1".
            while (digits < 4 && pos < line.size() && os::HexDigitValue(line[pos]) >= 0) {
                unit = unit * 16 + static_cast<std::uint32_t>(os::HexDigitValue(line[pos++]));
                ++digits;
            }
            if (digits == 0) {
                return std::nullopt;
            }
            // A high surrogate is held until the next escape, and a low one that follows it makes
            // one code point: \xd83d\xde00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00) {
                highSurrogate = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit < 0xE000) {
                // A low surrogate with no high one before it is dropped.
                if (highSurrogate != 0) {
                    AppendUtf8(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
                }
                highSurrogate = 0;
                continue;
            }
            AppendUtf8(out, unit);
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 'r') {
            out += '\r';
        } else if (e == 't') {
            out += '\t';
        } else if (e == '0') {
            out += '\0';
        } else {
            out += e;  // "\\", "\"", "\]" and the like
        }
        // Any other escape ends a pending high surrogate, which is then lost.
        highSurrogate = 0;
    }
    // Reaching the line's end before `close` makes the whole string invalid.
    return std::nullopt;
}

// A section header's key path ("[Software\\\\Valve\\\\Steam] 1700000000"), '\\' between names.
std::optional<std::string> SectionKey(std::string_view line) {
    // Position 1 skips the '['. Text after ']' (the time) is ignored, and an empty key is refused.
    std::size_t pos = 1;
    std::optional<std::string> key = ReadEscaped(line, pos, ']');
    if (!key || key->empty()) {
        return std::nullopt;
    }
    return LowerAscii(*key);
}

}  // namespace

// Bytes outside A-Z, UTF-8 sequences included, are left as they are.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

WineRegistry WineRegistry::Parse(std::string_view text,
                                 const std::function<bool(const std::string& key)>& wanted) {
    WineRegistry registry;
    Values* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (line[0] == '[') {
            // Cleared at every header, so values under an unwanted or refused key are skipped
            // rather than added to the previous key.
            current = nullptr;
            const std::optional<std::string> key = SectionKey(line);
            if (key && wanted(*key) &&
                (registry.keys_.size() < kMaxKeys || registry.keys_.count(*key) != 0)) {
                current = &registry.keys_[*key];
            }
            continue;
        }
        if (current == nullptr || line[0] != '"') {
            continue;  // a default value ("@="), a continued hex line, an option, a comment
        }
        std::size_t pos = 1;
        const std::optional<std::string> name = ReadEscaped(line, pos, '"');
        // The name's closing quote must be followed directly by '='.
        if (!name || pos >= line.size() || line[pos] != '=') {
            continue;
        }
        ++pos;
        std::string_view rest = line.substr(pos);
        // Only plain strings and str(2): strings are read, and after either the value must open
        // with a quote.
        if (rest.substr(0, 7) == "str(2):") {
            pos += 7;
        } else if (rest.substr(0, 1) != "\"") {
            continue;  // dword:, hex:, str(7): and others: no path
        }
        if (pos >= line.size() || line[pos] != '"') {
            continue;
        }
        ++pos;
        std::optional<std::string> value = ReadEscaped(line, pos, '"');
        // A name repeated within a key keeps the last value read.
        if (value) {
            (*current)[LowerAscii(*name)] = std::move(*value);
        }
    }
    return registry;
}

const std::string* WineRegistry::Value(std::string_view key, std::string_view name) const {
    const auto found = keys_.find(LowerAscii(key));
    if (found == keys_.end()) {
        return nullptr;
    }
    const auto value = found->second.find(LowerAscii(name));
    return value == found->second.end() ? nullptr : &value->second;
}

std::vector<std::string> WineRegistry::Subkeys(std::string_view key) const {
    const std::string prefix = LowerAscii(key) + "\\";
    std::vector<std::string> names;
    // Keys sort by path, so all keys that start with "key\" follow lower_bound in a row. Only
    // those with exactly one more name are children: with keys "a\b" and "a\b\c", Subkeys("a")
    // gives just "b".
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        const std::string rest = it->first.substr(prefix.size());
        if (!rest.empty() && rest.find('\\') == std::string::npos) {
            names.push_back(rest);
        }
    }
    return names;
}

}  // namespace find
