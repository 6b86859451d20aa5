#pragma once

// A path inside a text of the program's own words. The words are code page 1250; a path is the
// system's (UTF-8 on Windows, the file system's bytes elsewhere), and the two cannot be told
// apart by their bytes. So a path is put into a text only through NamedPath, which marks where
// it begins and ends, and whatever shows the text (the windows, the console) decodes each part
// its own way (TextParts).

#include <string>
#include <string_view>
#include <vector>

namespace os {

// `path`, marked, to be put into a text of the program's words.
std::string NamedPath(std::string_view path);

struct TextPart {
    // A path named by NamedPath; else the program's own words.
    bool isPath = false;
    std::string_view bytes;
};
// The parts of `text` in order; a text without paths is one part of words.
std::vector<TextPart> TextParts(std::string_view text);

// `text` with the marks taken out: its bytes as they are, for a stream that takes them so.
std::string WithoutPathMarks(std::string_view text);

}  // namespace os
