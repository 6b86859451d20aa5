/*
 * Parses KeyValues text into a KeyValue tree with a recursive-descent Parser that keeps one cursor
 * and one running count of entries. ParseKeyValues makes a top block and calls ReadBlock at depth
 * 0. ReadBlock reads a key, then either recurses for a braced block or reads a string value, and
 * skips any trailing bracketed condition. Depth above kMaxKeyValuesDepth, or more than
 * kMaxKeyValuesEntries entries in the whole text, fails the parse, and any failure gives nullopt
 * rather than a partial tree.
 */
#include "KeyValues.h"

#include "Os.h"

namespace find {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Reads entries into `block` up to its closing brace (or the end, at the top).
    bool ReadBlock(KeyValue& block, std::size_t depth) {
        if (depth > kMaxKeyValuesDepth) {
            return false;
        }
        for (;;) {
            SkipSpaceAndComments();
            // The end of the text closes only the top level: at depth 0 it is success, and inside
            // a block it means the '}' is missing.
            if (pos_ >= text_.size()) {
                return depth == 0;
            }
            // A '}' at the top has no block to close, so it fails there.
            if (text_[pos_] == '}') {
                ++pos_;
                return depth != 0;
            }
            KeyValue entry;
            // Keys may be quoted or bare, and a bare key that reads as empty, such as one starting
            // at '{', fails.
            if (!ReadString(entry.key)) {
                return false;
            }
            SkipSpaceAndComments();
            if (pos_ >= text_.size()) {
                return false;
            }
            if (text_[pos_] == '{') {
                ++pos_;
                entry.isBlock = true;
                // Count is charged before the block is read, so every entry counts once against
                // the shared total, whether it holds a block or a string.
                if (!Count() || !ReadBlock(entry, depth + 1)) {
                    return false;
                }
            } else {
                if (!Count() || !ReadString(entry.value)) {
                    return false;
                }
            }
            // The condition is dropped, so two entries under one key with different conditions are
            // both kept, and Child later returns the first.
            SkipCondition();
            block.children.push_back(std::move(entry));
        }
    }

private:
    // entries_ is shared by every level of the recursion, so the bound applies to the whole text:
    // the 100001st entry fails the parse.
    bool Count() { return ++entries_ <= kMaxKeyValuesEntries; }

    void SkipSpaceAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') {
                    ++pos_;
                }
            } else {
                break;
            }
        }
    }

    // A platform condition after an entry ("[$WIN32]") is read and ignored.
    void SkipCondition() {
        // Looks ahead on a copy of the cursor and moves the cursor only when a ']' closes the
        // bracket on the same line. Otherwise the '[' is left to be read as the next key.
        std::size_t at = pos_;
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t')) {
            ++at;
        }
        if (at < text_.size() && text_[at] == '[') {
            const std::size_t end = text_.find_first_of("]\n", at);
            if (end != std::string_view::npos && text_[end] == ']') {
                pos_ = end + 1;
            }
        }
    }

    bool ReadString(std::string& out) {
        if (pos_ >= text_.size()) {
            return false;
        }
        if (text_[pos_] != '"') {
            // A bare word, up to a space, a quote or a brace.
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   std::string_view(" \t\r\n\"{}").find(text_[pos_]) == std::string_view::npos) {
                ++pos_;
            }
            out.assign(text_.substr(start, pos_ - start));
            // The word is empty only when the cursor sits on '{' or '}', which is then refused as
            // a key or a value.
            return !out.empty();
        }
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') {
                return true;
            }
            // A backslash as the last character is kept as itself. The string then lacks its
            // closing quote and fails below.
            if (c == '\\' && pos_ < text_.size()) {
                const char escaped = text_[pos_++];
                switch (escaped) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    default:
                        out += escaped;  // "\\", "\"" and anything else as itself
                }
            } else {
                out += c;
            }
        }
        // Reached when the text ends before the closing quote.
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t entries_ = 0;
};

}  // namespace

// A linear scan, so the first of several entries with the same key wins. An entry holding a string
// has no children and gives nullptr.
const KeyValue* KeyValue::Child(std::string_view name) const {
    for (const KeyValue& child : children) {
        if (os::SameNameIgnoringCase(child.key, name)) {
            return &child;
        }
    }
    return nullptr;
}

// The top block's key stays empty, and its children are the entries at the top of the text.
std::optional<KeyValue> ParseKeyValues(std::string_view text) {
    KeyValue top;
    top.isBlock = true;
    Parser parser(text);
    if (!parser.ReadBlock(top, 0)) {
        return std::nullopt;
    }
    return top;
}

}  // namespace find
