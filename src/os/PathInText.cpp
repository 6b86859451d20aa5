// A path inside a text of the program's words (PathInText.h), the same on every system.

#include "PathInText.h"

namespace os {
namespace {

// Control bytes that no text of the program holds, nor any path a system takes.
constexpr char kPathStart = '\x01';
constexpr char kPathEnd = '\x02';

}  // namespace

std::string NamedPath(std::string_view path) {
    std::string named;
    named.reserve(path.size() + 2);
    named += kPathStart;
    named += path;
    named += kPathEnd;
    return named;
}

std::vector<TextPart> TextParts(std::string_view text) {
    std::vector<TextPart> parts;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find(kPathStart, position);
        if (start == std::string_view::npos) {
            parts.push_back({false, text.substr(position)});
            break;
        }
        if (start > position) {
            parts.push_back({false, text.substr(position, start - position)});
        }
        // A path left open (a text cut short) runs to the end.
        const std::size_t end = text.find(kPathEnd, start + 1);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        parts.push_back({true, text.substr(start + 1, stop - start - 1)});
        position = stop + 1;
    }
    return parts;
}

std::string WithoutPathMarks(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (const TextPart& part : TextParts(text)) {
        bytes += part.bytes;
    }
    return bytes;
}

}  // namespace os
