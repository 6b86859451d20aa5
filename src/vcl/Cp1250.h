#pragma once

// Windows code page 1250 (Central European), the encoding of the program's texts.

#include <string>
#include <string_view>

namespace vcl {

// Decodes code page 1250 bytes to UTF-8. The five bytes the code page leaves unassigned
// (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD.
std::string Cp1250ToUtf8(std::string_view text);

// A text of the program's words that may name paths (PathInText.h) as UTF-8 for the backend: the
// words decoded from code page 1250, each path as the backend decodes a file name.
std::string ShownText(std::string_view text);

}  // namespace vcl
