/*
 * Pulls the install_path strings out of Heroic's installed list with a small single-pass JSON
 * reader that keeps one cursor into the text. ParseHeroicInstalled drives it from the top: Object
 * walks the top object, the "installed" member goes to Array, each element that is an object has
 * its "install_path" read by String, and every other value goes to Skip, which itself recurses
 * through Object and Array. Each call moves the shared cursor past exactly what it read, so a
 * callback must consume its value before returning true. Depth is passed through every call and
 * checked against kMaxJsonDepth, and any false result abandons the whole parse.
 */
#include "HeroicInstalled.h"

#include <cstdint>
#include <optional>

#include "TextCodes.h"

namespace find {
namespace {

// Just enough of JSON to walk to the paths: values are skipped unless the walk wants them.
class Json {
public:
    explicit Json(std::string_view text) : text_(text) {}

    // Only the four JSON whitespace characters count, and Take and Peek call this first, so their
    // callers never see leading space.
    void SkipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n')) {
            ++pos_;
        }
    }

    // On a mismatch the cursor stays just after the skipped space, so a failed Take can be
    // followed by a test for another character.
    bool Take(char c) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Looks without consuming. It gives '\0' at the end, which starts no value, so Skip then falls
    // to the scalar branch and fails with nothing read.
    char Peek() {
        SkipSpace();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    std::optional<std::string> String() {
        if (!Take('"')) {
            return std::nullopt;
        }
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                return out;
            }
            // JSON allows no raw control bytes in a string, so a raw line break inside a name
            // fails the string, and with it the parse.
            if (static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) {
                return std::nullopt;
            }
            const char e = text_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!Hex4(code)) {
                        return std::nullopt;
                    }
                    if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        std::uint32_t low = 0;
                        // The second escape must be a low surrogate in DC00 to DFFF, and any other
                        // value refuses the string.
                        if (!Hex4(low) || low < 0xDC00 || low >= 0xE000) {
                            return std::nullopt;
                        }
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default:
                    out += e;  // '"', '\\', '/'
            }
        }
        // Reached only when the text ends inside the string.
        return std::nullopt;
    }

    // Skips one value of any kind.
    bool Skip(std::size_t depth) {
        // The depth bound keeps the recursion through Object and Array finite for deeply nested
        // input.
        if (depth > kMaxJsonDepth) {
            return false;
        }
        const char c = Peek();
        if (c == '"') {
            return String().has_value();
        }
        if (c == '{') {
            return Object(depth, [this](const std::string&, std::size_t d) { return Skip(d); });
        }
        if (c == '[') {
            return Array(depth, [this](std::size_t d) { return Skip(d); });
        }
        // A number, true, false or null.
        const std::size_t start = pos_;
        // Scalars are passed over by running across any characters from the set used by numbers
        // and the three literals. An empty run, as at ',' or at the end, means no value was there.
        while (pos_ < text_.size() &&
               std::string_view("+-.0123456789eEtruefalsn").find(text_[pos_]) !=
                   std::string_view::npos) {
            ++pos_;
        }
        return pos_ > start;
    }

    // Reads an object, handing each member's value to `member` (which must read it).
    template <class Member>
    bool Object(std::size_t depth, const Member& member) {
        // Depth is checked before '{' is consumed, so an object nested too deep fails without
        // moving the cursor into it.
        if (depth > kMaxJsonDepth || !Take('{')) {
            return false;
        }
        if (Take('}')) {
            return true;
        }
        do {
            // Member names must be quoted strings, and `member` reads the value at depth + 1.
            const std::optional<std::string> name = String();
            if (!name || !Take(':') || !member(*name, depth + 1)) {
                return false;
            }
        } while (Take(','));
        // After the last member, with no comma following it, the closing brace must come. A
        // trailing comma makes String fail on '}' instead.
        return Take('}');
    }

    // Reads an array the same way Object reads an object: `element` reads one element at depth + 1
    // and must consume it, and an empty array is accepted at once.
    template <class Element>
    bool Array(std::size_t depth, const Element& element) {
        if (depth > kMaxJsonDepth || !Take('[')) {
            return false;
        }
        if (Take(']')) {
            return true;
        }
        do {
            if (!element(depth + 1)) {
                return false;
            }
        } while (Take(','));
        return Take(']');
    }

private:
    // Reads exactly four hex digits into `code`, multiplying by 16 each time, so "00e9" gives
    // 0xE9. The caller starts `code` at 0, and on a bad digit the string is abandoned.
    bool Hex4(std::uint32_t& code) {
        if (pos_ + 4 > text_.size()) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            const int digit = os::HexDigitValue(h);
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<std::string> ParseHeroicInstalled(std::string_view text) {
    std::vector<std::string> paths;
    Json json(text);
    // An element that is not an object is skipped rather than refused, so one odd entry does not
    // spoil the others.
    const auto entry = [&](std::size_t depth) {
        if (json.Peek() != '{') {
            return json.Skip(depth);
        }
        return json.Object(depth, [&](const std::string& name, std::size_t d) {
            // An install_path that is not a string is skipped like any other member. An empty
            // string is read but not kept.
            if (name == "install_path" && json.Peek() == '"') {
                std::optional<std::string> path = json.String();
                if (path && !path->empty()) {
                    paths.push_back(std::move(*path));
                }
                // An unreadable path string fails this entry, and so the whole file.
                return path.has_value();
            }
            return json.Skip(d);
        });
    };
    // The top object is read at depth 0. Members other than "installed", and an "installed" that
    // is not an array, are skipped.
    const bool whole = json.Object(0, [&](const std::string& name, std::size_t depth) {
        if (name == "installed" && json.Peek() == '[') {
            return json.Array(depth, entry);
        }
        return json.Skip(depth);
    });
    // Paths gathered before a later syntax error are thrown away, so a damaged file gives an empty
    // list rather than a partial one.
    if (!whole) {
        paths.clear();
    }
    return paths;
}

}  // namespace find
